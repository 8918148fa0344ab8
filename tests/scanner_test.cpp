/*
 * Runs extract_sections over texts held in memory and compares what it writes with output spelled
 * out by hand. The scan helper puts one input through every line scan, three read sizes and two
 * block sizes, checks that all those runs agree and hands one result back, which the first two
 * tests compare with their tables. The third test calls extract_sections itself, because it needs
 * a sink that fails. Bytes go from a memory_source through a text_block into a text_output over a
 * memory_sink, so the output has to be flushed before the sink's bytes can be judged.
 */
#include "scanner.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_output.hpp"
#include "memory_streams.hpp"

namespace {

using namespace docsift;
using namespace std::string_literals;
using docsift::testing::body;
using docsift::testing::memory_sink;
using docsift::testing::memory_source;

struct scan_result {
  std::string out;
  std::string err;
  // True where the scan met the end of the text, even with a section still open; false after a
  // failed read or write.
  bool finished = false;
};

// Scans `input` in memory through every version of the block index, with small reads and
// blocks as well as whole ones, so that pieces straddle both; each way must give the same.
scan_result scan(std::string_view input, std::size_t fail_at = SIZE_MAX) {
  // The first run, with one-byte reads and the smallest block, is the yardstick for the others. A
  // mistake that all runs share passes the comparisons below and shows only against the caller's
  // expected text.
  scan_result first;
  bool have_first = false;
  for (const line_scan* index : line_scans()) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, SIZE_MAX}) {
      for (const std::size_t block_size : {min_block, std::size_t{4096}}) {
        // A source remembers its position, so each run needs one of its own; a second run over the
        // same source would start at its end.
        memory_source source(input, chunk, fail_at);
        text_block block(block_size);
        memory_sink out_sink;
        memory_sink err_sink;
        // 64 bytes is less than a full piece behind its indent, 5 + 255 = 260 bytes, and less than
        // the 83-byte separator, so the runs cover both text that fits the buffer and text that
        // cannot.
        std::vector<char> buffer(64);
        text_output out(out_sink, buffer, buffering::block);
        text_output errors(err_sink, {}, buffering::none);
        scan_result result;
        result.finished = extract_sections(source, block, "some/file.c", out, errors, *index);
        // The last bytes may still sit in the buffer, and the sink would lack them without this.
        // The error output has no buffer and needs no flush.
        out.flush();
        result.out = out_sink.written;
        result.err = err_sink.written;
        if (!have_first) {
          first = result;
          have_first = true;
        }
        EXPECT_EQ(result.out, first.out)
            << index->name << ", chunk " << chunk << ", block " << block_size;
        EXPECT_EQ(result.err, first.err);
        EXPECT_EQ(result.finished, first.finished);
      }
    }
  }
  return first;
}

const std::string& sep = docsift::testing::separator;
// With its newline this line makes 255 bytes, exactly one piece. One more x fills the piece by
// itself, and the newline becomes a second piece with an indent of its own.
const std::string x254(254, 'x');
const std::string x255(255, 'x');

struct scan_case {
  const char* name;
  // Inputs with a NUL are written with the s suffix, which keeps the literal's full length;
  // converting a plain literal would stop at the first NUL. The split literal after a Ctrl-Z is
  // needed too: in one literal the b that follows would be read as another hex digit of the
  // escape.
  std::string input;
  std::string out;
};

TEST(ExtractSections, CopiesWhatStandsBetweenTheMarkers) {
  // Lines are cut into pieces of up to 255 bytes, newline counted and carriage returns not, and
  // each piece is judged on its own. Outside a section only a start marker at the piece's first
  // byte matters, inside one only an end marker. The expected text has one body() for each copied
  // piece: the 300-character line gives 255 bytes, then 45 and the newline, each behind an indent.
  // A start marker followed by 250 asterisks is 262 bytes, so 7 asterisks and the newline spill
  // over as body text.
  const std::vector<scan_case> cases = {
      {"empty file", "", ""},
      {"no sections", "int x;\n/* comment */\n**man-end\n", ""},
      {"worked example",
       "int counter;\n/*man-start**********\nFunction: reset\n\n  Sets the counter to zero.\n"
       "**man-end*/\nint next;\n",
       body("Function: reset\n") + body("\n") + body("  Sets the counter to zero.\n") + sep},
      {"two sections, text between dropped",
       "/*man-start*\na\n**man-end\nskip\n/*man-start*\nb\n**man-end\nskip\n",
       body("a\n") + sep + body("b\n") + sep},
      {"indented markers are no markers", " /*man-start*\nx\n**man-end\n\t/*man-start*\ny\n", ""},
      {"an indented end marker is body text",
       "/*man-start*\na\n **man-end\n\t**man-end\nb\n**man-end\n",
       body("a\n") + body(" **man-end\n") + body("\t**man-end\n") + body("b\n") + sep},
      {"markers in another case", "/*MAN-START*\nx\n/*Man-start*\n", ""},
      {"end marker in another case is body text", "/*man-start*\n**MAN-END\n",
       body("**MAN-END\n") + sep},
      {"start marker without its last asterisk", "/*man-start\nx\n**man-end\n", ""},
      {"end marker without its last letter", "/*man-start*\n**man-en\n", body("**man-en\n") + sep},
      {"text behind the markers", "/*man-start********* title\nx\n**man-end*********/\n",
       body("x\n") + sep},
      {"a start marker inside a section is copied",
       "/*man-start*\na\n/*man-start*\nb\n**man-end\nc\n**man-end\n",
       body("a\n") + body("/*man-start*\n") + body("b\n") + sep},
      {"empty section", "/*man-start*\n**man-end\n", sep},
      {"the end of the file closes a section", "/*man-start*\na\nb\n",
       body("a\n") + body("b\n") + sep},
      {"last line without newline", "/*man-start*\na", body("a") + sep},
      {"end marker last, with newline", "/*man-start*\na\n**man-end\n", body("a\n") + sep},
      {"end marker last, without newline", "/*man-start*\na\n**man-end", body("a\n") + sep},
      {"a 300-character line", "/*man-start*\n" + x255 + std::string(45, 'y') + "\n",
       body(x255) + body(std::string(45, 'y') + "\n") + sep},
      {"a 255-character line", "/*man-start*\n" + x255 + "\n", body(x255) + body("\n") + sep},
      {"a 254-character line is one piece", "/*man-start*\n" + x254 + "\n",
       body(x254 + "\n") + sep},
      {"lines of 510 and 511 characters", "/*man-start*\n" + x255 + x255 + "\n" + x255 + x255 + "z",
       body(x255) + body(x255) + body("\n") + body(x255) + body(x255) + body("z") + sep},
      {"the piece limit counts bytes without carriage returns",
       "/*man-start*\n\r" + x254 + "\r\r\n", body(x254 + "\n") + sep},
      {"markers where pieces of a long line start, and nowhere else",
       std::string(255, 'y') + "/*man-start*" + std::string(243, 'b') + "**man-end" +
           std::string(246, 'c') + "/*man-start*\nx\n**man-end\n",
       sep + body("x\n") + sep},
      {"start markers a byte off where pieces start",
       std::string(256, 'y') + "/*man-start*\n" + std::string(254, 'y') + "/*man-start*\n", ""},
      {"start markers on a long line, none where a piece starts",
       "z" +
           [] {
             // Behind the z the markers begin at bytes 1, 13, 25 and so on, one more than a
             // multiple of 12, while pieces begin at multiples of 255. Both 12 and 255 divide by
             // 3, so the two never meet, and no marker in the line may start a section.
             std::string many;
             for (int i = 0; i < 200; ++i)
               many += "/*man-start*";
             return many;
           }(),
       ""},
      {"the start marker's first bytes alone", "/*mx\n/*man-start*\na\n", body("a\n") + sep},
      {"a continuation piece can start a section", x255 + "/*man-start*\na\n**man-end\n",
       body("a\n") + sep},
      {"a continuation piece can end a section", "/*man-start*\n" + x255 + "**man-end\nafter\n",
       body(x255) + sep},
      {"a long start-marker line goes on as body text",
       "/*man-start*" + std::string(250, '*') + "\na\n", body("*******\n") + body("a\n") + sep},
      {"a long end-marker line is skipped unless it starts a section",
       "/*man-start*\na\n**man-end" + std::string(246, 'z') + "/*man-start*\nb\n" + "**man-end" +
           std::string(300, 'z') + "\n",
       body("a\n") + sep + body("b\n") + sep},
      {"NUL ends a body line", "/*man-start*\na\0bc\nd\n**man-end\n"s,
       body("a") + body("d\n") + sep},
      {"NUL ends the text, not the piece", "/*man-start*\na\0b\nc\n\0\0d"s,
       body("a") + body("c\n") + body("") + sep},
      {"NUL inside a start marker", "/*man-st\0art*\nx\n**man-end\n"s, ""},
      {"NUL inside an end marker", "/*man-start*\n**man\0-end\nx\n**man-end\n"s,
       body("**man") + body("x\n") + sep},
      {"NUL behind a marker", "/*man-start*\0z\nx\n**man-end\0\n"s, body("x\n") + sep},
      {"percent signs", "/*man-start*\n100% %s %d %n\n**man-end\n", body("100% %s %d %n\n") + sep},
      {"carriage returns", "/*man-start*\r\na\r\nb\rc\r\n**man-end\r\n",
       body("a\n") + body("bc\n") + sep},
      {"a carriage return inside a marker", "/*man-\rstart*\na\n**man-end\n", body("a\n") + sep},
      {"Ctrl-Z ends the file inside a section",
       "/*man-start*\na\n\x1a"
       "b\n**man-end\n",
       body("a\n") + sep},
      {"Ctrl-Z ends the file before a section", "x\n\x1a/*man-start*\na\n", ""},
  };
  for (const scan_case& c : cases) {
    SCOPED_TRACE(c.name);
    const scan_result result = scan(c.input);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    // Reaching the end of the file or a Ctrl-Z counts as finishing, also inside a section.
    EXPECT_TRUE(result.finished);
  }
}

// A failed read ends the scan with the diagnostic, after everything read before it has
// been written and without a separator for the section it broke into.
TEST(ExtractSections, StopsAtAReadError) {
  const std::string diagnostic = docsift::testing::read_error("some/file.c");
  // The offsets below count into this text: the start marker line takes bytes 7 to 19, abc starts
  // at 20, def at 24, and the end marker line takes 28 to 37. Failing at 26 thus leaves "de" as
  // the last bytes read, and failing at 38 comes just after the section has closed.
  const std::string input = "int x;\n/*man-start*\nabc\ndef\n**man-end\nint y;\n";
  struct error_case {
    const char* name;
    // Bytes handed out before reads begin to fail; 0 fails the very first read.
    std::size_t fail_at;
    std::string out;
  };
  const std::vector<error_case> cases = {
      {"at once", 0, ""},
      {"while seeking", 3, ""},
      {"inside a section, mid-line", 26, body("abc\n") + body("de")},
      {"right after the end marker", 38, body("abc\n") + body("def\n") + sep},
  };
  // The marker line is 13 bytes, so 258 more bytes are one full piece of 255 and three bytes of
  // the next. Those three are still written, although their piece was cut short by the failure.
  const std::vector<error_case> long_line_cases = {
      {"in a long line", 13 + 258, body(x255) + body("xxx")},
  };
  for (const error_case& c : cases) {
    SCOPED_TRACE(c.name);
    const scan_result result = scan(input, c.fail_at);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, diagnostic);
    EXPECT_FALSE(result.finished);
  }
  for (const error_case& c : long_line_cases) {
    SCOPED_TRACE(c.name);
    const scan_result result =
        scan(std::string("/*man-start*\n").append(x255).append(x255), c.fail_at);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, diagnostic);
    EXPECT_FALSE(result.finished);
  }
}

// Once standard output has failed, nothing more can reach it: the scan stops at the failed
// write, whichever write that is, instead of reading the rest of the file for nothing.
TEST(ExtractSections, StopsWhenOutputFails) {
  // Each input must be much longer than the 4096-byte block used below, or the whole of it would
  // be read before the first write could fail. They come to 66000, 20013 and 14026 bytes.
  std::string short_sections;
  std::string one_long_section = "/*man-start*\n";
  std::string separator_last = "/*man-start*\nab\n**man-end\n";
  for (int i = 0; i < 2000; ++i) {
    short_sections += "/*man-start*\nsome text\n**man-end\n";
    one_long_section += "some text\n";
    separator_last += "int x;\n";
  }
  struct failure_case {
    const char* name;
    std::string input;
    std::size_t fail_at;
  };
  const std::vector<failure_case> cases = {
      {"many short sections", short_sections, 100},
      {"inside one long section", one_long_section, 100},
      // The body line stays in the buffer; the separator does not fit and sends it.
      {"at the separator", separator_last, 0},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    memory_source source(c.input);
    text_block block(4096);
    // The sink takes writes of any size until it holds fail_at bytes, then refuses; with 0 it
    // refuses the first.
    memory_sink out_sink(SIZE_MAX, c.fail_at);
    memory_sink err_sink;
    // The indented "ab" line takes 8 of these 64 bytes and stays buffered, so the 83-byte
    // separator is what brings on the first write in the last case.
    std::vector<char> buffer(64);
    text_output out(out_sink, buffer, buffering::block);
    text_output errors(err_sink, {}, buffering::none);
    EXPECT_FALSE(extract_sections(source, block, "f", out, errors));
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(err_sink.written, "") << "reporting a failed write is the caller's business";
    // Input left unread shows that the scan gave up early; the return value alone would be the
    // same had it read to the end first.
    EXPECT_LT(source.position, c.input.size());
  }
}

}  // namespace
