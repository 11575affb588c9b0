// The checker's results for programs (JSON, JUnit XML, TAP), read back by
// the parsers those programs use; its options; and the names and the
// clean-up of the pictures of --out.
#include "tools/check/formats.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/exercise/plain_text.h"
#include "common/exercise/primitive_table.h"
#include "common/rasterizer2d.h"
#include "tests/shell_output.h"
#include "tests/temp_folder.h"
#include "tools/check/check_fixtures.h"
#include "tools/check/picture_files.h"
#include "tools/check/text_escape.h"
#include "tools/check/unique_names.h"

using namespace check;

namespace {

using Formats = TempFolder;

}  // namespace

TEST(CheckEscape, EveryFormatsSpecialBytes) {
  struct Row {
    std::string text, json, xml, html, csv;
  };
  const std::string bad =
      "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD "
      "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD \xc3\xa9";
  const std::string UNWRITABLE =
      "\\xc2\\x85\\xc2\\x9b\\xe2\\x80\\xa8\\xef\\xbb\\xbf\\xef\\xbf\\xbe"
      "\\xef\\xbf\\xbf";
  const std::vector<Row> rows = {
      {"plain", "\"plain\"", "plain", "plain", "plain"},
      {"a \"b\" <c> & 'd'", "\"a \\\"b\\\" <c> & 'd'\"",
       "a &quot;b&quot; &lt;c&gt; &amp; &apos;d&apos;",
       "a &quot;b&quot; &lt;c&gt; &amp; 'd'", "\"a \"\"b\"\" <c> & 'd'\""},
      {"tab\tline\nend\r", "\"tab\\tline\\nend\\r\"",
       "tab&#9;line&#10;end&#13;", "tab\tline\nend\\x0d",
       "\"tab\tline\nend\r\""},
      {std::string("\x01\x1b\x7f", 3), "\"\\u0001\\u001b\\u007f\"",
       "\\x01\\x1b\\x7f", "\\x01\\x1b\\x7f", std::string("\x01\x1b\x7f", 3)},
      // Not UTF-8: a lone continuation byte, a cut sequence, an overlong
      // form and a surrogate.
      {"\x80 \xc3 \xc0\xaf \xed\xa0\x80 \xc3\xa9", "\"" + bad + "\"", bad, bad,
       bad},
      {"=SUM(A1)", "\"=SUM(A1)\"", "=SUM(A1)", "=SUM(A1)", "'=SUM(A1)"},
      {"a,b", "\"a,b\"", "a,b", "a,b", "\"a,b\""},
      // Characters XML 1.0 or YAML refuse, or read as line breaks: U+0085,
      // U+009B, U+2028, U+FEFF, U+FFFE and U+FFFF; and one they keep.
      {"\xc2\x85\xc2\x9b\xe2\x80\xa8\xef\xbb\xbf\xef\xbf\xbe\xef\xbf\xbf "
       "\xf0\x9f\x98\x80",
       "\"\\u0085\\u009b\\u2028\\ufeff\\ufffe\\uffff \xf0\x9f\x98\x80\"",
       UNWRITABLE + " \xf0\x9f\x98\x80", UNWRITABLE + " \xf0\x9f\x98\x80",
       "\xc2\x85\xc2\x9b\xe2\x80\xa8\xef\xbb\xbf\xef\xbf\xbe\xef\xbf\xbf "
       "\xf0\x9f\x98\x80"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(jsonString(r.text), r.json);
    EXPECT_EQ(xmlText(r.text), r.xml);
    EXPECT_EQ(htmlText(r.text), r.html);
    EXPECT_EQ(csvField(r.text), r.csv);
  }
  EXPECT_EQ(std::string(jsonString(std::string(1, '\0'))), "\"\\u0000\"");
}

// What a terminal and a TAP line are shown of the same characters.
TEST(CheckEscape, TerminalAndTapLines) {
  const struct {
    std::string text, terminal, tap;
  } rows[] = {
      {"plain #1", "plain #1", "plain \\#1"},
      {"\x1b[2J\x1b]0;title\x07 end", "\\x1b[2J\\x1b]0;title\\x07 end",
       " [2J ]0;title  end"},
      {"\xc2\x9b"
       "2J \xe2\x80\xa9 \xef\xbf\xbf \xc3\xa9",
       "\\xc2\\x9b2J \\xe2\\x80\\xa9 \\xef\\xbf\\xbf \xc3\xa9",
       "\\xc2\\x9b2J \\xe2\\x80\\xa9 \\xef\\xbf\\xbf \xc3\xa9"},
      // A lone 0x9b is CSI to a terminal that is not in UTF-8.
      {"\x9b"
       "2J \xff",
       "\\x9b2J \\xff",
       "\xEF\xBF\xBD"
       "2J \xEF\xBF\xBD"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(printable(r.text), r.terminal);
    EXPECT_EQ(tapDescription(r.text), r.tap);
  }
}

// Every format on the line cases of a primitive that drops each line's
// end: one entry per case, all but the zero-length line failed, parsed by
// xmllint and Python.
TEST_F(Formats, OneEntryPerCaseReadBackByTheirParsers) {
  const std::string json = path("r.json"), junit = path("r.xml"),
                    tap = path("r.tap"), gradescope = path("results.json");
  for (const auto& [format, file] : {std::pair{"json", json},
                                     {"junit", junit},
                                     {"tap", tap},
                                     {"gradescope", gradescope}}) {
    const Checked run = checkWith(
        {"line", "--format", format, "--output", file}, drawAllButTheEnd);
    EXPECT_EQ(run.status, 1) << format << run.err;
    EXPECT_EQ(run.out, "") << format << ": all of it in the file";
  }
  std::size_t lines = 0, zero = 0;
  for (const Case& c : builtInCases())
    if (c.shape == Shape::line && ++lines && c.label == "line zero length")
      zero = lines;
  ASSERT_GT(zero, 2u);
  const std::string all = std::to_string(lines);
  const std::string failed = std::to_string(lines - 1);
  EXPECT_EQ(python(json, "len(d[\"cases\"]), d[\"passed\"], d[\"failed\"]"),
            all + " 1 " + failed + "\n");
  EXPECT_EQ(python(json, "d[\"exercises\"]"),
            "[{'exercise': 'line', 'passed': 1, 'failed': " + failed +
                ", 'total': " + all + "}]\n");
  EXPECT_EQ(python(json, "d[\"cases\"][1]"),
            "{'exercise': 'line', 'name': 'line octant 2', 'calls': "
            "['line(10, 10, 13, 19)'], 'verdict': 'fail', 'points': 0, "
            "'max_points': 1, 'missing': 1, "
            "'extra': 0, 'written_twice': 0, 'first_missing': {'x': 13, 'y': "
            "19}, 'first_extra': None, 'first_written_twice': None, "
            "'message': 'end point (13, 19) not written'}\n");

  EXPECT_EQ(xpath(junit, "count(//testsuite)"), "1");
  EXPECT_EQ(xpath(junit, "count(//testcase)"), all);
  EXPECT_EQ(xpath(junit, "count(//testcase/failure)"), failed);
  EXPECT_EQ(xpath(junit, "string(//testcase[2]/failure/@message)"),
            "end point (13, 19) not written");
  EXPECT_EQ(xpath(junit, "string(//testsuite/@failures)"), failed);

  const std::string text = read("r.tap");
  EXPECT_EQ(
      text.rfind("TAP version 13\n1.." + all + "\nnot ok 1 - line octant 1: ",
                 0),
      0u)
      << text;
  EXPECT_NE(text.find("\nok " + std::to_string(zero) +
                      " - line zero length: line(10, 10, 10, 10)\n"),
            std::string::npos);
  EXPECT_NE(text.find("not ok 2 - line octant 2: line(10, 10, 13, 19)\n"
                      "  ---\n  exercise: \"line\"\n"
                      "  message: \"end point (13, 19) not written\"\n"
                      "  missing: 1\n  extra: 0\n  written_twice: 0\n"
                      "  first_missing: [13, 19]\n  first_extra: null\n"
                      "  first_written_twice: null\n  ...\n"),
            std::string::npos)
      << text;
  const std::string last = "# 1 passed, " + failed + " failed\n";
  EXPECT_EQ(text.substr(text.size() - last.size()), last);

  // Gradescope's fields, of the types its autograder documents.
  EXPECT_EQ(python(gradescope,
                   "d[\"score\"], len(d[\"tests\"]), "
                   "all(set(t) == {\"name\", \"score\", \"max_score\", "
                   "\"status\", \"output\"} and type(t[\"score\"]) is int "
                   "and type(t[\"max_score\"]) is int and t[\"status\"] in "
                   "(\"passed\", \"failed\") and type(t[\"name\"]) is str and "
                   "type(t[\"output\"]) is str for t in d[\"tests\"])"),
            "1 " + all + " True\n");
  EXPECT_EQ(python(gradescope, "d[\"tests\"][1]"),
            "{'name': 'line: line octant 2', 'score': 0, 'max_score': 1, "
            "'status': 'failed', 'output': 'line(10, 10, 13, 19): end point "
            "(13, 19) not written'}\n");
}

// A primitive's exception text reaches the message as it is: control
// bytes, bytes that are not UTF-8 and markup must leave both files
// readable.
TEST_F(Formats, HostileMessagesStayParsable) {
  // Starts at 1 because the text of an exception ends at a NUL. The newline is left out too, which
  // makes 254 bytes.
  std::string message;
  // The runner keeps the first line of the text.
  for (int c = 1; c < 256; ++c)
    if (c != '\n') message += char(c);
  // Tries to close a CDATA section and the failure element and to open a tag with an unfinished
  // attribute. If it were written unescaped, the XML would no longer parse.
  message += "]]></failure><x a=\"";
  const Draw hostile = [&](Image&, const Call&) {
    throw std::runtime_error(message);
  };
  // The first case has markup in its label, the second has no label, so both names and messages
  // are put to the test.
  const std::string cases =
      write("mine.txt", "a <b> & \"c\" d ]]>: line 1 1 5 5\ncircle 9 9 3\n");
  for (const char* format : {"json", "junit"}) {
    const Checked run = checkWith(
        {"--cases", cases, "--format", format, "--output", path(format)},
        hostile);
    EXPECT_EQ(run.status, 1) << run.err;
  }
  EXPECT_EQ(python(path("json"), "d[\"cases\"][0][\"name\"]"),
            "a <b> & \"c\" d ]]>\n");
  // 6 characters of "threw ", 254 bytes from the loop and 19 of markup make 279. The bytes from
  // 0x80 up stand in rising order and form no valid UTF-8 sequence, so each becomes one
  // replacement character.
  EXPECT_EQ(python(path("json"), "len(d[\"cases\"][1][\"message\"])"), "279\n")
      << "\"threw \", then every byte one character";
  // With --noout xmllint prints nothing but its complaints, so empty output, standard error
  // included, means that the file is well formed.
  EXPECT_EQ(shell("xmllint --noout '" + path("junit") + "' 2>&1").out, "");
  EXPECT_EQ(xpath(path("junit"), "count(//testcase/failure)"), "2");
  // The parser undoes the escaping, so the label must come back exactly as it was in the case
  // file.
  EXPECT_EQ(xpath(path("junit"), "string(//testcase[1]/@name)"),
            "a <b> & \"c\" d ]]>");
}

// Characters XML 1.0 or YAML do not allow, in a case's name and in a
// primitive's message: JUnit stays well-formed, the TAP file holds only
// YAML's printable characters and its YAML reads back the message, and
// JSON keeps both exactly.
TEST_F(Formats, NamesAndMessagesHoldOnlyCharactersTheirFormatAllows) {
  const std::string name = "eve\xef\xbf\xbf\xef\xbf\xbe\xe2\x80\xa8";
  const std::string message =
      "no \xc2\x9b[2J \xc2\x85 \xef\xbf\xbe \xe2\x80\xa8 \xef\xbb\xbf octant";
  const Draw hostile = [&](Image&, const Call&) {
    throw std::runtime_error(message);
  };
  const std::string cases = write("mine.txt", name + ": line 1 1 5 5\n");
  for (const char* format : {"json", "junit", "tap"}) {
    const Checked run = checkWith(
        {"--cases", cases, "--format", format, "--output", path(format)},
        hostile);
    EXPECT_EQ(run.status, 1) << run.err;
  }
  EXPECT_EQ(python(path("json"), "ascii(d[\"cases\"][0][\"name\"])"),
            "'eve\\uffff\\ufffe\\u2028'\n");
  EXPECT_EQ(python(path("json"), "ascii(d[\"cases\"][0][\"message\"])"),
            "'threw no \\x9b[2J \\x85 \\ufffe \\u2028 \\ufeff octant'\n");

  EXPECT_EQ(shell("xmllint --noout '" + path("junit") + "' 2>&1").out, "");
  EXPECT_EQ(xpath(path("junit"), "string(//testcase/@name)"),
            "eve\\xef\\xbf\\xbf\\xef\\xbf\\xbe\\xe2\\x80\\xa8");
  // The name of the whole, a student's in the grader, the same way.
  {
    std::ofstream xml(path("student.xml"));
    writeJunit(xml, {}, "eve\xef\xbf\xbf.cpp");
  }
  EXPECT_EQ(shell("xmllint --noout '" + path("student.xml") + "' 2>&1").out,
            "");
  EXPECT_EQ(xpath(path("student.xml"), "string(/testsuites/@name)"),
            "eve\\xef\\xbf\\xbf.cpp");

  // YAML's printable set; U+0085, U+2028 and U+2029 break YAML's lines.
  const Ran tap = shell(
      "python3 -c 'import json, re, sys\n"
      "text = open(sys.argv[1], encoding=\"utf-8\").read()\n"
      "bad = re.findall(\"[^\\x09\\x0a\\x0d\\x20-\\x7e\\xa0-\\ud7ff"
      "\\ue000-\\ufefe\\uff00-\\ufffd\\U00010000-\\U0010ffff]\", text)\n"
      "lines = text.split(\"\\n\")\n"
      "message = [l for l in lines if l.startswith(\"  message: \")][0]\n"
      "print(ascii(bad), ascii(json.loads(message[11:])))' '" +
      path("tap") + "' 2>&1");
  EXPECT_EQ(tap.out,
            "[] 'threw no \\x9b[2J \\x85 \\ufffe \\u2028 \\ufeff octant'\n");
}

// Primitives that print as they draw, correctly: to standard output, and
// a control character to standard error.
void drawPrinting(Image& image, const Call& call) {
  std::printf("drew %s\n", name(call.shape));
  std::fprintf(stderr, "debug \x1b[2J\n");
  drawExpected(image, call);
}

// The checker's standard output, fd 1 itself, of a run in this process:
// where a case's child writes unless it is caught.
std::string standardOutputOf(const std::vector<std::string>& args,
                             const std::string& file) {
  std::cout.flush();
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int into = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(into, STDOUT_FILENO);
  ::close(into);
  std::ostringstream err;
  runChecker(args, drawPrinting, std::cout, err, std::chrono::seconds(10));
  std::cout.flush();
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(Formats, WhatPrimitivesPrintIsOutputAndChangesNothing) {
  std::size_t lines = 0;
  for (const Case& c : builtInCases()) lines += c.shape == Shape::line;
  for (const char* format : {"json", "gradescope"}) {
    SCOPED_TRACE(format);
    const std::string file = path(std::string(format) + ".out");
    const std::string printed =
        standardOutputOf({"line", "--format", format}, file);
    EXPECT_EQ(printed.substr(0, 1), "{") << printed;
    EXPECT_EQ(
        python(file, std::string(format) == "json"
                         ? "d[\"passed\"], d[\"failed\"]"
                         : "d[\"score\"], \"drew line\" in d[\"output\"]"),
        std::string(format) == "json" ? std::to_string(lines) + " 0\n"
                                      : std::to_string(lines) + " True\n");
  }
  // The text: each case's output under it, as text; the verdicts the same.
  std::ofstream(path("cases.txt")) << "line 0 0 3 1\n";
  const Checked run = checkWith(
      {"--cases", path("cases.txt"), "--out", path("report")}, drawPrinting);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(":1: line(0, 0, 3, 1)\n"
                         "  output:\n    drew line\n    debug \\x1b[2J\n"),
            std::string::npos)
      << run.out;
  std::ifstream index(path("report/index.html"));
  const std::string page{std::istreambuf_iterator<char>(index), {}};
  EXPECT_NE(page.find("<h2>output</h2>"), std::string::npos) << page;
  EXPECT_NE(page.find("drew line"), std::string::npos) << page;
}

// A grouped pair of triangles that both write their shared diagonal: the
// case fails as written twice, in every format.
TEST_F(Formats, GroupedPairWrittenTwice) {
  // The semicolon puts both triangles into one case, drawn on one image. They share the side from
  // (4, 4) to (24, 24).
  const std::string cases =
      write("mine.txt",
            "shared diagonal: triangle 4 4 24 4 24 24; triangle 4 4 24 "
            "24 4 24\n");
  // Each triangle its own pixels and the diagonal's others too.
  const Draw diagonalTwice = [](Image& image, const Call& call) {
    Rasterizer2D rast(image);
    std::vector<Point> own;
    // Takes the first pixel of each slot of the expected picture, which gives the triangle's own
    // pixels.
    for (const Slot& slot : expectationOf(call)) own.push_back(slot[0]);
    // Adds the 19 diagonal pixels between the two shared corners where this triangle lacks them.
    // The search keeps a single call from writing a pixel twice, so a double write on the diagonal
    // comes from the two triangles together.
    for (int i = 5; i <= 23; ++i)
      if (std::find(own.begin(), own.end(), Point{i, i}) == own.end())
        own.push_back({i, i});
    // Both corners are the same point, so each rectangle is one pixel.
    for (const Point& p : own) rast.rectangle(p.x, p.y, p.x, p.y);
  };
  for (const char* format : {"json", "junit"}) {
    const Checked run = checkWith(
        {"--cases", cases, "--format", format, "--output", path(format)},
        diagonalTwice);
    EXPECT_EQ(run.status, 1) << run.err;
  }
  // One tuple for each case in the file. A list of one tuple, with 2 as the number of calls, shows
  // that the pair was judged as a single case.
  EXPECT_EQ(python(path("json"),
                   "[(c[\"name\"], c[\"verdict\"], c[\"written_twice\"] > 0, "
                   "c[\"first_written_twice\"] is not None, \"written twice\" "
                   "in c[\"message\"], len(c[\"calls\"])) for c in "
                   "d[\"cases\"]]"),
            "[('shared diagonal', 'fail', True, True, True, 2)]\n");
  EXPECT_NE(xpath(path("junit"), "string(//testcase/failure/@message)")
                .find("written twice"),
            std::string::npos);
}

TEST(CheckOptions, BadFormatsAndOutputs) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{
           {"--format", "xml"},
           {"--format"},
           {"--output"},
           {"--format", "json", "--format", "tap"},
           {"--output", "a", "--output", "b"},
           {"--out", "a", "--out", "b"}}) {
    const Checked run = checkWith(args, drawExpected);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: "), std::string::npos);
  }
  EXPECT_NE(
      checkWith({"--format", "xml"}, drawExpected)
          .err.find(
              "unknown format \"xml\" (text, json, junit, tap, gradescope)"),
      std::string::npos);
}

// A file the checker reads is never one it writes: the report replaces
// no case file and none of the files of --out, and --out replaces no case
// file; however the names reach them.
TEST_F(Formats, OutputNeverReplacesAFileItReads) {
  const std::string cases = write("c.txt", "line 10 10 13 19\n");
  const std::string out = path("oo");
  ASSERT_EQ(checkWith({"line", "--out", out}, drawAllButTheEnd).status, 1);
  const std::string index = out + "/index.html";
  const std::string page = read("oo/index.html");
  ASSERT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  std::filesystem::create_symlink(cases, path("cases-link"));
  std::filesystem::create_symlink(index, path("index-link"));
  const std::string outWrites = " is one of the files that --out " + out;

  const struct {
    std::vector<std::string> args;
    std::string err;
  } refused[] = {
      {{"--cases", cases, "--output", cases},
       "--output " + cases + " is the case file " + cases},
      {{"--cases", cases, "--output", path("cases-link")},
       "--output " + path("cases-link") + " is the case file " + cases},
      {{"--cases", path("oo/../c.txt"), "--format", "json", "--output", cases},
       "--output " + cases + " is the case file " + path("oo/../c.txt")},
      {{"line", "--format", "json", "--output", index, "--out", out},
       "--output " + index + outWrites + " writes"},
      {{"line", "--format", "json", "--output", path("index-link"), "--out",
        out},
       "--output " + path("index-link") + outWrites + " writes"},
      {{"line", "--output", out + "//line-octant-2-expected.png", "--out",
        out + "/"},
       "--output " + out + "//line-octant-2-expected.png" + outWrites +
           "/ writes"},
      {{"line", "--output", out + "/" + PICTURE_LIST, "--out", out},
       "--output " + out + "/" + PICTURE_LIST + outWrites + " writes"},
      {{"--cases", index, "--out", out},
       "--cases " + index + outWrites + " writes"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.err);
    const Checked run = checkWith(r.args, drawAllButTheEnd);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "dotloom-check: " + r.err + "\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(read("c.txt"), "line 10 10 13 19\n");
  EXPECT_EQ(read("oo/index.html"), page);
  EXPECT_TRUE(std::filesystem::exists(out + "/line-octant-2-expected.png"));

  // Beside the pictures, a report is a file of its own.
  const std::string report = out + "/report.json";
  EXPECT_EQ(
      checkWith({"line", "--format", "json", "--output", report, "--out", out},
                drawAllButTheEnd)
          .status,
      1);
  EXPECT_EQ(python(report, "d[\"failed\"] > 0"), "True\n");
}

// A file that cannot be written is an error, whatever the verdict.
TEST_F(Formats, UnwritableOutputIsAnError) {
  const std::pair<std::string, std::string> outputs[] = {
      {path(""), "a folder, not a file"},
      {path("no/such/folder/r.json"), "No such file or directory"},
      {"/dev/null", "not a regular file (a device, FIFO or socket)"}};
  for (const auto& [output, why] : outputs) {
    const Checked run = checkWith(
        {"circle", "--format", "json", "--output", output}, drawExpected);
    EXPECT_EQ(run.status, 2) << output;
    EXPECT_EQ(run.err,
              "dotloom-check: unable to write " + output + ": " + why + "\n");
  }
}

namespace {

// Writes the JSON of the line cases under a file size limit of 128 bytes,
// and exits with the checker's status.
[[noreturn]] void jsonUnderFileSizeLimit(const std::string& file) {
  // Sets both the soft and the hard limit. An ordinary process cannot raise its hard limit again,
  // so this function must run in a process that ends afterwards.
  struct rlimit limit = {128, 128};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const Checked run =
      checkWith({"line", "--format", "json", "--output", file}, drawExpected);
  // Passes the checker's error text on to the real standard error, where EXPECT_EXIT looks for it.
  std::fprintf(stderr, "%s", run.err.c_str());
  std::exit(run.status);
}

}  // namespace

TEST_F(Formats, OutputPastTheFileSizeLimitIsAnError) {
  // EXPECT_EXIT runs the call in a child process, which keeps the file size limit away from the
  // other tests. An exit with status 2, not a death by signal, shows that the limit was handled as
  // a failed write.
  EXPECT_EXIT(jsonUnderFileSizeLimit(path("r.json")),
              testing::ExitedWithCode(2), "dotloom-check: unable to write ");
  // The folder must be empty: neither a shortened report nor a temporary file may stay behind.
  EXPECT_EQ(entries(), std::vector<std::string>{}) << "no partial file";
}

TEST_F(Formats, EveryCaseFileRunsInOrderAndEveryBadLineIsReported) {
  const std::string a = write("a.txt", "circle 9 9 3\nfirst: line 0 0 3 1\n");
  const std::string b = write("b.txt", "line 1 1 1 1\n");
  const Checked both =
      checkWith({"--cases", a, "--cases", b, "line", "circle"}, drawExpected);
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.out, "PASS " + a +
                          ":1: circle(9, 9, 3)\nPASS first: line(0, "
                          "0, 3, 1)\nPASS " +
                          b +
                          ":1: line(1, 1, 1, 1)\n"
                          "line      PASS  2 of 2 cases passed\n"
                          "circle    PASS  1 of 1 cases passed\n"
                          "3 passed, 0 failed\n");

  const std::string bad = write("bad.txt", "lin 1\nline 1 1 1 1\nline 1\n");
  const Checked run =
      checkWith({"--cases", bad, "--cases", path("none.txt"), "--cases", a},
                drawExpected);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "") << "no case runs";
  EXPECT_EQ(run.err, bad + ":1: unknown primitive \"lin\"\n" + bad +
                         ":3: line takes 4 numbers, not 1\n"
                         "dotloom-check: unable to read " +
                         path("none.txt") + ": No such file or directory\n");
}

// The text ends with the verdict: each exercise with cases, in the order
// of the primitive table, its count and its first failed case's message,
// then the totals.
TEST(CheckTotals, EachExerciseWithItsCountAndFirstFailure) {
  const auto result = [](const char* exercise, const char* name, bool pass,
                         const char* message) {
    CaseResult r;
    r.exercise = exercise;
    r.name = name;
    r.pass = pass;
    r.message = message;
    r.missing = 3;
    r.extra = 1;
    return r;
  };
  std::ostringstream out;
  writeTextTotals(
      out,
      {result("circle", "circle r = 0", true, ""),
       result("line", "line octant 1", true, ""),
       result("circle", "circle r = 2", false, "octant north missing"),
       result("line", "line octant 2", false, "end point (13, 19) not written"),
       result("line", "line\x1b[2J", false, "timed out"),
       result("circle", "circle r = 3", false, "")});
  EXPECT_EQ(out.str(),
            "line      FAIL  1 of 3 cases passed; first failed: line octant "
            "2: end point (13, 19) not written\n"
            "circle    FAIL  1 of 3 cases passed; first failed: circle r = "
            "2: octant north missing\n"
            "2 passed, 4 failed\n");

  out.str("");
  writeTextTotals(out, {result("triangle", "pair\x1b", false, "")});
  EXPECT_EQ(out.str(),
            "triangle  FAIL  0 of 1 cases passed; first failed: pair\\x1b: 3 "
            "missing, 1 extra\n"
            "0 passed, 1 failed\n");
  out.str("");
  writeTextTotals(out, {});
  EXPECT_EQ(out.str(), "0 passed, 0 failed\n");
}

TEST(CheckPictures, SafeStemsAndTheirCollisions) {
  // What safeStem must do: turn runs of other characters into one "-", drop such characters at
  // either end, write capitals small, cut at 60 characters and fall back to "case" when nothing is
  // left. Slashes do not survive, so "../../etc/passwd" cannot lead out of the folder.
  const std::vector<std::pair<std::string, std::string>> stems = {
      {"line octant 2", "line-octant-2"},
      {"ties, shallow", "ties-shallow"},
      {"mine.txt:3", "mine.txt-3"},
      {"../../etc/passwd", "etc-passwd"},
      {"..", "case"},
      {"", "case"},
      {"Fan A/B \xc3\xa9t\xc3\xa9", "fan-a-b-t"},
      {std::string(100, 'x'), std::string(60, 'x')},
  };
  for (const auto& [label, stem] : stems) EXPECT_EQ(safeStem(label), stem);

  // "pair" and "Pair" have the same stem, so these three cases all get their file and line added,
  // the first one included. The other two stems are unique and stay as they are, even the one that
  // is itself a file and line.
  std::vector<Case> cases = {
      {"pair", Shape::triangle, {}, "a.txt:1", ""},
      {"Pair", Shape::triangle, {}, "a.txt:2", ""},
      {"pair", Shape::triangle, {}, "b.txt:1", ""},
      {"line octant 1", Shape::line, {}, "", ""},
      {"mine.txt:4", Shape::line, {}, "mine.txt:4", ""},
  };
  namePictures(cases);
  std::vector<std::string> names;
  for (const Case& c : cases) names.push_back(c.picture);
  EXPECT_EQ(names, (std::vector<std::string>{"pair-a.txt-1", "pair-a.txt-2",
                                             "pair-b.txt-1", "line-octant-1",
                                             "mine.txt-4"}));
}

// Cases named alike, 40000 of them sharing the 60 characters a stem
// keeps and 12000 unnamed ones of a file whose path is longer than that:
// every picture gets a name of its own that still says which line it
// draws, and naming them is linear in the cases.
TEST(CheckPictures, ManyCasesNamedAlike) {
  const std::string prefix(60, 'p');
  std::string named;
  for (int i = 1; i <= 40000; ++i)
    named += prefix + " " + std::to_string(i) + ": line 0 0 1 1\n";
  const std::string folder = "/" + std::string(59, 'f');
  std::string unnamed;
  for (int i = 1; i <= 12000; ++i) unnamed += "line 0 0 1 1\n";

  CaseFile a = parseCases(named, "cases.txt");
  CaseFile b = parseCases(unnamed, folder + "/c.txt");
  ASSERT_EQ(a.errors, std::vector<std::string>{});
  ASSERT_EQ(b.errors, std::vector<std::string>{});
  std::vector<Case> cases = a.cases;
  cases.insert(cases.end(), b.cases.begin(), b.cases.end());
  namePictures(cases);

  std::set<std::string> names;
  for (const Case& c : cases) {
    names.insert(c.picture);
    ASSERT_LE(c.picture.size(), 60u) << c.picture;
  }
  EXPECT_EQ(names.size(), cases.size());
  EXPECT_EQ(cases[0].picture, std::string(48, 'p') + "-cases.txt-1");
  EXPECT_EQ(cases[39999].picture, std::string(44, 'p') + "-cases.txt-40000");
  EXPECT_EQ(cases[40000].picture,
            std::string(29, 'f') + "-" + std::string(22, 'f') + "-c.txt-1");
  EXPECT_EQ(cases.back().picture,
            std::string(29, 'f') + "-" + std::string(18, 'f') + "-c.txt-12000");
}

// Names claimed in order: the same name again is numbered, and a name
// that looks numbered already takes its place in the count.
TEST(CheckPictures, UniqueNamesNumberInOrder) {
  UniqueNames taken;
  std::vector<std::string> got;
  for (const char* name : {"a", "a", "a-3", "a", "a", "b", "a-2"})
    got.push_back(taken.claim(name));
  EXPECT_EQ(got, (std::vector<std::string>{"a", "a-2", "a-3", "a-4", "a-5", "b",
                                           "a-2-2"}));
}

using PictureFiles = TempFolder;

// Names in three scripts, as a command line gives them, for every file the
// checker reads and writes: cases, report and pictures.
TEST_F(PictureFiles, NamesInAnyScript) {
  const std::string scripts = "\xC3\xBC-\xE5\x9B\xBE-\xD0\xBA";
  const std::string cases =
      write("cases-" + scripts + ".txt", "line octant 2: line 10 10 13 19\n");
  const std::string report = path("report-" + scripts + ".json");
  const std::string out = path("bilder-" + scripts);
  ASSERT_EQ(checkWith({"--cases", cases, "--format", "json", "--output", report,
                       "--out", out},
                      drawAllButTheEnd)
                .status,
            1);
  EXPECT_TRUE(std::filesystem::exists(out + "/line-octant-2-actual.png"));
  EXPECT_NE(read("report-" + scripts + ".json").find("line octant 2"),
            std::string::npos);
}

// A second run removes the pictures of cases that now pass, or no longer
// run, and nothing that it did not write itself.
TEST_F(PictureFiles, StalePicturesGoOthersStay) {
  const std::string out = path("out");
  // The later steps need the pictures of this run, so the test stops here if it does not fail as
  // intended.
  ASSERT_EQ(checkWith({"line", "--out", out}, drawAllButTheEnd).status, 1);
  EXPECT_TRUE(std::filesystem::exists(out + "/line-octant-2-actual.png"));
  // The teacher's own files, one of them named like a picture.
  std::ofstream(out + "/notes.txt") << "mine";
  // Looks like one of the checker's pictures but is not in its list. The list, not the form of the
  // name, must decide what is removed.
  std::ofstream(out + "/mine-expected.png") << "mine";
  // Named by the edited list below, through a path that leads out of the folder.
  std::ofstream(path("outside-expected.png")) << "outside";
  // A list edited to name files outside the folder and files of other
  // forms.
  std::ofstream(out + "/" + PICTURE_LIST, std::ios::app)
      << "../outside-expected.png\nnotes.txt\n\n";

  // Has the label of a built-in case, so its three pictures keep their names in this second run,
  // while those of the other line cases become stale.
  const std::string cases =
      write("mine.txt", "line octant 2: line 10 10 13 19\n");
  ASSERT_EQ(
      checkWith({"--cases", cases, "--out", out}, drawAllButTheEnd).status, 1);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(out))
    left.push_back(entry.path().filename().native());
  // A directory iterator gives no particular order, so the names are sorted before they are
  // compared.
  std::sort(left.begin(), left.end());
  // What remains is the three pictures of the case that still fails, the index, the list itself
  // and the two files the checker did not write.
  EXPECT_EQ(
      left,
      (std::vector<std::string>{
          ".dotloom-check-pictures", "index.html", "line-octant-2-actual.png",
          "line-octant-2-difference.png", "line-octant-2-expected.png",
          "mine-expected.png", "notes.txt"}));
  EXPECT_TRUE(std::filesystem::exists(path("outside-expected.png")));

  // Now the case passes, so its pictures must go as well, while the unlisted file stays through
  // this run too.
  ASSERT_EQ(checkWith({"--cases", cases, "--out", out}, drawExpected).status,
            0);
  EXPECT_FALSE(std::filesystem::exists(out + "/line-octant-2-actual.png"));
  EXPECT_TRUE(std::filesystem::exists(out + "/mine-expected.png"));
}

// A FIFO at the list's name is neither waited on nor written through.
TEST_F(PictureFiles, ListThatIsAFifoIsRefused) {
  const std::string out = path("out");
  // The folder has to exist before the FIFO can be made in it, so it is created here and not left
  // to the checker.
  std::filesystem::create_directories(out);
  const std::string list = out + "/" + PICTURE_LIST;
  ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
  ::alarm(60);  // a hang ends the test instead of the test run
  const Checked run = checkWith({"circle", "--out", out}, drawAllButTheEnd);
  ::alarm(0);
  EXPECT_EQ(run.status, 2);
  // The error names the list and the reason. Opening a FIFO for reading would normally wait for a
  // writer, so the checker has to look at the kind of file first.
  EXPECT_EQ(run.err, "dotloom-check: unable to write " + list +
                         ": not a regular file\n");
  // The FIFO must still be there, neither deleted nor replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(list));
}

// A case's pictures keep their names whichever exercises run.
TEST_F(PictureFiles, NamesStayWithAFilter) {
  // Both cases have the label "same", so their pictures can be told apart only by the added file
  // and line.
  const std::string a = write("a.txt", "same: circle 9 9 3\n");
  const std::string b = write("b.txt", "same: line 0 0 9 4\n");
  ASSERT_EQ(checkWith({"--cases", a, "--cases", b, "--out", path("all")},
                      drawAllButTheEnd)
                .status,
            1);
  // Without the circle no other case that runs is called "same", yet the line's pictures must keep
  // the longer name they had in the first run.
  ASSERT_EQ(
      checkWith({"--cases", a, "--cases", b, "line", "--out", path("line")},
                drawAllButTheEnd)
          .status,
      1);
  // The added part holds the full path of the case file, so the expected name is built with
  // safeStem instead of being spelled out.
  const std::string name = safeStem("same-" + b + ":1") + "-expected.png";
  EXPECT_TRUE(std::filesystem::exists(path("all/" + name))) << name;
  EXPECT_TRUE(std::filesystem::exists(path("line/" + name))) << name;
}
