// The program end to end: arguments and standard input in, standard output,
// standard error and exit status out, one row a case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_cli.h"

namespace duvrel::cli::testing {
namespace {

// Drives the command line program from tables of rows and compares what it writes with exact
// expected text. Each INSTANTIATE_TEST_SUITE_P block feeds its rows to the one parameterized test,
// which hands a row's arguments and input to RunCli and holds the result against the other three
// columns. The small string functions build the expected error lines, so a row states only which
// input failed and how. Rows share no state and may stand in any order. One plain test at the end
// works differently: it compares two runs of the program with each other instead of with stored
// text.
struct Case {
  // Becomes the last part of the test's name through CaseName, so it must be made of letters and
  // digits and be unique within its block. The same name may return in another block:
  // LargestFinite stands under Double, Float and Extended, and the block's prefix keeps the three
  // apart.
  const char* name;
  // Without the program's name. An expected "argument N" counts from 1 over this whole list,
  // options and their operands included: in {"--hex", "--fields", "decimal", "7FF0000000000001"}
  // the value is argument 4. Adding or removing an option in front of a failing value therefore
  // changes the number its error line must carry.
  std::vector<std::string> args;
  // A std::string, so that it can hold NUL bytes, but a literal that contains one needs its length
  // written out: std::string("\n1\0...", 17) in the Lines block would otherwise end after two
  // bytes. Whoever edits such a literal must count its bytes again. The field stays empty in the
  // rows whose values stand among the arguments.
  std::string input;
  // The whole of standard output, final line feed included, with the answers in the order of the
  // inputs. A failed value still has its line here, with the error kind in place of the fields, so
  // line n of the output keeps belonging to input n. For a usage error it is empty, since nothing
  // is answered.
  std::string out;
  // The whole of standard error. A value that fails whole gives one line however many fields were
  // asked for: StepsOnASignallingNaNFail has EInvalidOp twice in out, for hex and class, and a
  // single line here. Where only a field faults, the line is about that field and the other fields
  // are still answered.
  std::string err;
  // 0 when everything was answered, 1 when at least one value or field failed though the rest went
  // on, 2 for a usage error. Conditions that are only reported in the flags field, such as the
  // overflow of 1e5000 read as a half, leave it at 0.
  int status;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of Case. Without it a failing test would be described by a dump of the struct's
// bytes instead of the row's name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Holds nothing of its own: TestWithParam supplies GetParam(), and the blocks below all
// instantiate this one fixture. A new case is a new row and needs no new test body.
class CliCase : public ::testing::TestWithParam<Case> {};

// Runs once for each row of each block. The row is the complete specification of the run, so
// nothing is normalized before comparing: a changed blank, tab or line feed in the program's
// output fails the test.
TEST_P(CliCase, Runs) {
  const Case& c = GetParam();
  // One run supplies all three results, so the text, the error lines and the status that are
  // compared belong together.
  const CliResult r = RunCli(c.args, c.input);
  // EXPECT rather than ASSERT in all three checks: when the output is wrong, the error text and
  // the status are still reported, and they often tell why.
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
}

// Passed as the last argument of each block. Without it GoogleTest would number the rows, and
// inserting one would rename those after it; with it a single case can be picked by name, as in
// Double/CliCase.Runs/NegativeZero.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// The error lines, each naming the input by its argument or line.
std::string InvalidOp(const std::string& where) {
  // The layout is the one Reporter promises for its error lines: program, place, kind, message,
  // line feed. InvalidOp("argument 4") gives "duvrel-cli: argument 4: EInvalidOp: " and then the
  // message. The bare kind is also what the --fields output puts in the place of the failed field,
  // so renaming a kind touches both columns of the rows.
  return "duvrel-cli: " + where + ": EInvalidOp: 不正な浮動小数点数演算命令\n";
}
std::string Overflow(const std::string& where) {
  return "duvrel-cli: " + where + ": EOverflow: 浮動小数点数のオーバーフロー\n";
}
// The text must be given as it is shown, already escaped, because nothing is converted here: for
// the input bytes 31 00 the caller writes "1\\x00", which is five characters. An empty input gives
// a pair of quotes with nothing between. It fits only the message for text that is no number; a
// bad digit pattern names the offending character instead, so the BadPatterns row writes its lines
// in full.
std::string ConvertError(const std::string& where, const std::string& text) {
  return "duvrel-cli: " + where + ": EConvertError: '" + text + "' は浮動小数点数ではありません\n";
}
// Follows the one-line diagnosis in the UsageErrors rows and goes to standard error with it. The
// comparison is exact, so a new option in the program's short usage has to be entered here too,
// with the same line breaks and indentation.
const std::string kUsage =
    "Usage: duvrel-cli [-x [--lenient] [--little-endian]] [-t TYPE] [-s OP]... [-m C]\n"
    "                  [-f LIST [--header] | -j] [VALUE]...\n"
    "Try 'duvrel-cli --help' for more information.\n";

// The examples every user is shown first.
INSTANTIATE_TEST_SUITE_P(
    Examples, CliCase,
    ::testing::Values(
        Case{"DecimalToPattern", {"--fields", "hex", "0.1"}, "", "3FB999999999999A\n", "", 0},
        Case{"BatchGoesOnAfterFailures",
             {"--fields", "hex"},
             "0.1\n1e400\nabc\n",
             "3FB999999999999A\nEOverflow\nEConvertError\n",
             Overflow("line 2") + ConvertError("line 3", "abc"),
             1},
        Case{"PlusOneRoundsTwice",
             {"--hex", "--step", "+1", "--fields", "hex", "3CA0000000000001"},
             "",
             "3FF0000000000000\n",
             "",
             0},
        Case{"SignallingNaNHasNoDecimalText",
             {"--hex", "--fields", "decimal", "7FF0000000000001"},
             "",
             "EInvalidOp\n",
             InvalidOp("argument 4"),
             1},
        // The default output: every field that applies, the double rounding
        // of the step and the result one rounding would give.
        Case{"DefaultOutputSaysDoubleRounding",
             {"--hex", "--step", "+1", "3CA0000000000001"},
             "",
             "input            3CA0000000000001\n"
             "type             double (pattern)\n"
             "steps            +1\n"
             "decimal          1\n"
             "hex              3FF0000000000000\n"
             "binary           0011 1111 1111 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 "
             "0000 0000 0000\n"
             "bits             0 01111111111 0000000000000000000000000000000000000000000000000000\n"
             "bytes            00 00 00 00 00 00 F0 3F\n"
             "class            normal\n"
             "sign             0 (+)\n"
             "exponent         1023 (bias 1023, unbiased 0)\n"
             "significand      1.0000000000000000000000000000000000000000000000000000 (implicit "
             "1)\n"
             "exact            1\n"
             "shortest         1\n"
             "hexfloat         0x1p+0\n"
             "ulp              0x1p-52 (2.220446049250313e-16)\n"
             "next_up          3FF0000000000001 (1.0000000000000002)\n"
             "next_down        3FEFFFFFFFFFFFFF (0.9999999999999999)\n"
             "double_rounding  differs\n"
             "single_rounding  3FF0000000000001 (1.0000000000000002)\n"
             "rounding_ulps    -1\n"
             "flags            inexact\n",
             "",
             0},
        // 6.4e127 is read one unit above the nearest double.
        Case{"ReadingThatDiffersFromStrtod",
             {"--fields", "hex,reading,correct_reading,reading_ulps", "6.4E127", "0.1"},
             "",
             "5A77A2ECC414A040\tdiffers\t5A77A2ECC414A03F (6.4e+127)\t1\n"
             "3FB999999999999A\tsame\t3FB999999999999A (0.1)\t0\n",
             "",
             0},
        Case{"DefaultOutputOfAFailure",
             {"-s", "x2", "1e400", "abc"},
             "",
             "input            1e400\n"
             "type             double (decimal text)\n"
             "steps            x2\n"
             "error            EOverflow\n"
             "\n"
             "input            abc\n"
             "type             double (decimal text)\n"
             "steps            x2\n"
             "error            EConvertError\n",
             Overflow("argument 3") + ConvertError("argument 4", "abc"),
             1}),
    CaseName);

// Each field where it is tricky, for binary64.
INSTANTIATE_TEST_SUITE_P(
    Double, CliCase,
    ::testing::Values(
        Case{"NegativeZero",
             {"-x", "-f", "class,sign,exponent,decimal,exact,shortest,hexfloat,next_up,next_down",
              "8"},
             "",
             "zero\t1 (-)\t0 (bias 1023, unbiased -1022)\t0\t-0\t-0\t-0x0p+0\t0000000000000001 "
             "(5e-324)\t8000000000000001 (-5e-324)\n",
             "",
             0},
        Case{"SmallestSubnormal",
             {"-x", "-f", "class,exponent,significand,decimal,shortest,hexfloat,next_down,ulp",
              "0000000000000001"},
             "",
             "subnormal\t0 (bias 1023, unbiased -1022)\t"
             "0.0000000000000000000000000000000000000000000000000001 (implicit 0)\t"
             "4.94065645841247E-324\t5e-324\t0x0.0000000000001p-1022\t0000000000000000 (0)\t"
             "0x0.0000000000001p-1022 (5e-324)\n",
             "",
             0},
        Case{"LargestFinite",
             {"-x", "-f", "class,exponent,decimal,shortest,hexfloat,next_up,next_down,ulp",
              "7FEFFFFFFFFFFFFF"},
             "",
             "normal\t2046 (bias 1023, unbiased 1023)\t1.79769313486232E308\t"
             "1.7976931348623157e+308\t0x1.fffffffffffffp+1023\t7FF0000000000000 (inf)\t"
             "7FEFFFFFFFFFFFFE (1.7976931348623155e+308)\t0x1p+971 (1.99584030953472e+292)\n",
             "",
             0},
        Case{"NegativeInfinity",
             {"-x", "-f", "class,decimal,next_up,ulp", "FFF"},
             "",
             "infinity\t-INF\tFFEFFFFFFFFFFFFF (-1.7976931348623157e+308)\t-\n",
             "",
             0},
        Case{"QuietNaNWithPayload",
             {"-x", "-f", "class,sign,exponent,decimal,exact,next_up,next_down,ulp",
              "FFF8000000000123"},
             "",
             "quiet NaN\t1 (-)\t2047 (bias 1023, all ones: infinity or NaN)\tNAN\t-nan\t-\t-\t-\n",
             "",
             0},
        // The other fields still tell what the value is.
        Case{"SignallingNaNWithPayload",
             {"-x", "-f", "class,hex,decimal,significand", "7FF0000000000123"},
             "",
             "signalling NaN\t7FF0000000000123\tEInvalidOp\t"
             "1.0000000000000000000000000000000000000000000100100011 (implicit 1)\n",
             InvalidOp("argument 4"),
             1},
        Case{"StepsOnASignallingNaNFail",
             {"-x", "-s", "-x", "-f", "hex,class", "7FF4"},
             "",
             "EInvalidOp\tEInvalidOp\n",
             InvalidOp("argument 6"),
             1},
        Case{"DoublingTheTopBinadeOverflows",
             {"-x", "-s", "x2", "-f", "hex", "7FE", "7FD"},
             "",
             "EOverflow\n7FE0000000000000\n",
             Overflow("argument 6"),
             1},
        Case{"StepsApplyInOrder",
             {"-s", "x2", "-s", "+1", "-s", "-x", "-s", "/2", "-f", "decimal", "3"},
             "",
             "-3.5\n",
             "",
             0}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Float, CliCase,
    ::testing::Values(
        Case{"LargestFinite",
             {"-t", "float", "-x", "-f",
              "hex,binary,class,exponent,significand,decimal,shortest,hexfloat", "7F7FFFFF"},
             "",
             "7F7FFFFF\t0111 1111 0111 1111 1111 1111 1111 1111\tnormal\t254 (bias 127, unbiased "
             "127)\t1.11111111111111111111111 (implicit 1)\t3.40282346638529E38\t3.4028235e+38\t"
             "0x1.fffffep+127\n",
             "",
             0},
        Case{"SmallestSubnormal",
             {"-t", "float", "-x", "-f", "class,decimal,shortest,hexfloat,next_down", "00000001"},
             "",
             "subnormal\t1.40129846432482E-45\t1e-45\t0x0.000002p-126\t00000000 (0)\n",
             "",
             0},
        // Read into the wide format, then stored to float, with its overflow
        // and its underflow to zero.
        Case{
            "Reading",
            {"-t", "float", "-f", "hex,decimal,shortest", "0.1", "3.4028235e38", "3.5e38", "1e-46"},
            "",
            "3DCCCCCD\t0.100000001490116\t0.1\n"
            "7F7FFFFF\t3.40282346638529E38\t3.4028235e+38\n"
            "EOverflow\tEOverflow\tEOverflow\n"
            "00000000\t0\t0\n",
            Overflow("argument 7"),
            1},
        Case{"SignallingNaN",
             {"-t", "float", "-x", "-f", "class,decimal", "7F800001"},
             "",
             "signalling NaN\tEInvalidOp\n",
             InvalidOp("argument 6"),
             1},
        Case{"DoublingOverflows",
             {"-t", "float", "-x", "-s", "x2", "-f", "hex", "7F000000", "7E800000"},
             "",
             "EOverflow\n7F000000\n",
             Overflow("argument 8"),
             1}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Extended, CliCase,
    ::testing::Values(
        Case{"Reading",
             {"-t", "extended", "-f", "hex,binary,class,exponent,decimal,hexfloat", "0.1"},
             "",
             "3FFBCCCCCCCCCCCCCCCD\t0011 1111 1111 1011 1100 1100 1100 1100 1100 1100 1100 1100 "
             "1100 1100 1100 1100 1100 1100 1100 1101\tnormal\t16379 (bias 16383, unbiased -4)\t"
             "0.1\t0x1.999999999999999ap-4\n",
             "",
             0},
        // No store overflow for the wide format itself; beyond it the reader
        // rejects the text.
        Case{"ReadingLimits",
             {"-t", "extended", "-f", "class", "1e4932", "1e4933"},
             "",
             "normal\nEConvertError\n",
             ConvertError("argument 6", "1e4933"),
             1},
        // The x87's reading of a short text is off by one ulp here: its
        // shortest text is not the text's digits; the correct reading's is.
        Case{"ShortestOfAReadingThatIsNotCorrect",
             {"-t", "extended", "-s", "x1", "-f", "shortest,correct_reading",
              "8.323640562241549e801"},
             "",
             "8.3236405622415490006e+801\t4A66F2766FC03BE23BDC (8.323640562241549e+801)\n",
             "",
             0},
        // The x87 reads 1e-4930 written with 200 zeros as 0: the distance
        // in ulps needs more than 64 bits, in every form.
        Case{"DistanceBeyond64Bits",
             {"-t", "extended", "-j", "-f", "hex,reading_ulps"},
             "1." + std::string(200, '0') + "e-4930\n",
             R"({"input":"1.)" + std::string(200, '0') +
                 R"(e-4930","type":"extended","steps":[],"hex":"00000000000000000000",)"
                 R"("reading_ulps":-54039325968736773533})"
                 "\n",
             "",
             0},
        Case{"LargestFinite",
             {"-t", "extended", "-x", "-f", "class,decimal,hexfloat,next_up",
              "7FFEFFFFFFFFFFFFFFFF"},
             "",
             "normal\t1.18973149535723E4932\t0x1.fffffffffffffffep+16383\t7FFF8000000000000000 "
             "(inf)\n",
             "",
             0},
        Case{"PseudoDenormal",
             {"-t", "extended", "-x", "-f", "class,exponent,significand,decimal",
              "00008000000000000000"},
             "",
             "pseudo-denormal\t0 (bias 16383, unbiased -16382)\t"
             "1.000000000000000000000000000000000000000000000000000000000000000 (explicit 1)\t"
             "3.36210314311209E-4932\n",
             "",
             0},
        // An unnormal has a value, but the unit refuses it as an operand.
        Case{"Unnormal",
             {"-t", "extended", "-x", "-f", "class,decimal,exact", "3FFF4000000000000000"},
             "",
             "unnormal\tEInvalidOp\t0.5\n",
             InvalidOp("argument 6"),
             1},
        Case{"StepOnAnUnnormal",
             {"-t", "extended", "-x", "-s", "+1", "-f", "hex", "3FFF4000000000000000"},
             "",
             "EInvalidOp\n",
             InvalidOp("argument 8"),
             1},
        Case{"PseudoInfinityAndPseudoNaN",
             {"-t", "extended", "-x", "-f", "class,decimal,exact", "7FFF0000000000000000",
              "7FFF4000000000000000"},
             "",
             "pseudo-infinity\tEInvalidOp\t-\npseudo-NaN\tEInvalidOp\t-\n",
             InvalidOp("argument 6") + InvalidOp("argument 7"),
             1},
        // The unit loads an 80-bit signalling NaN without a fault and changes
        // its sign; arithmetic on it is invalid.
        Case{"SignallingNaN",
             {"-t", "extended", "-x", "-f", "class,decimal", "7FFFA000000000000000"},
             "",
             "signalling NaN\tNAN\n",
             "",
             0},
        Case{"StepsOnASignallingNaN",
             {"-t", "extended", "-x", "-s", "-x", "-f", "hex", "7FFFA000000000000000"},
             "",
             "FFFFA000000000000000\n",
             "",
             0},
        Case{"ArithmeticOnASignallingNaN",
             {"-t", "extended", "-x", "-s", "+1", "-f", "hex", "7FFFA000000000000000"},
             "",
             "EInvalidOp\n",
             InvalidOp("argument 8"),
             1}),
    CaseName);

// Expected objects are raw strings, in which \n would be two characters, so the closing line feed
// is a separate ordinary literal. In StructuredFields the fields describe 0.2, the doubled value
// (1020 - 1023 = -3, hence an ulp of 2^-55), but correct_reading still shows 0.1. In
// InputThatIsNotUtf8 the truncated pair E2 82 becomes two U+FFFD, one a byte. Its literals are
// split after \xFF and \xBD because the b that follows would be taken as another hex digit of the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Json, CliCase,
    ::testing::Values(
        Case{"WholeFailure",
             {"--json", "abc"},
             "",
             R"({"input":"abc","type":"double","steps":[],"error":{"kind":"EConvertError",)"
             R"("message":"'abc' は浮動小数点数ではありません"}})"
             "\n",
             ConvertError("argument 2", "abc"),
             1},
        Case{"FieldFaultAndAbsentField",
             {"--json", "-x", "-f", "hex,decimal,next_up", "7FF0000000000001"},
             "",
             R"({"input":"7FF0000000000001","type":"double","steps":[],"hex":"7FF0000000000001",)"
             R"("decimal":{"error":{"kind":"EInvalidOp","message":"不正な浮動小数点数演算命令"}},)"
             R"("next_up":null})"
             "\n",
             InvalidOp("argument 5"),
             1},
        // The reading is compared before the steps; their results after.
        Case{"StructuredFields",
             {"-j", "-s", "x2", "-f",
              "sign,exponent,significand,ulp,reading,correct_reading,reading_ulps,double_rounding,"
              "rounding_ulps",
              "0.1"},
             "",
             R"({"input":"0.1","type":"double","steps":["x2"],"sign":0,)"
             R"("exponent":{"field":1020,"bias":1023,"unbiased":-3},)"
             R"("significand":{"integer_bit":1,"implicit":true,)"
             R"("fraction":"1001100110011001100110011001100110011001100110011010"},)"
             R"("ulp":{"hex":"3C80000000000000","hexfloat":"0x1p-55",)"
             R"("shortest":"2.7755575615628914e-17"},"reading":"same",)"
             R"("correct_reading":{"hex":"3FB999999999999A","shortest":"0.1"},"reading_ulps":0,)"
             R"("double_rounding":"same","rounding_ulps":0})"
             "\n",
             "",
             0},
        // Bytes that are not UTF-8 become U+FFFD; control bytes are escaped.
        Case{"InputThatIsNotUtf8",
             {"--json", "-f", "hex"},
             std::string("a\xFF"
                         "b\xC3\xA9\t\x01\xE2\x82\n",
                         10),
             "{\"input\":\"a\xEF\xBF\xBD"
             "b\xC3\xA9\\t\\u0001\xEF\xBF\xBD\xEF\xBF\xBD\","
             "\"type\":\"double\",\"steps\":[],\"error\":{\"kind\":\"EConvertError\","
             "\"message\":\"'a\xEF\xBF\xBD"
             "b\xC3\xA9\\t\\u0001\xEF\xBF\xBD\xEF\xBF\xBD' "
             "は浮動小数点数ではありません\"}}\n",
             // On a terminal the same bytes are made visible.
             ConvertError("line 1", "a\\xFFb\xC3\xA9\\x09\\x01\\xE2\\x82"),
             1}),
    CaseName);

// Expected only for a nonzero number divided by zero: the DivisionByZero row uses it for 1 and
// -0.5, while 0 / 0 is reported with InvalidOp. The step /0 itself is accepted as an option, so
// the failure belongs to each value and the status is 1, not the 2 of a usage error. In the
// formats of the OtherFormats block the same step raises flags and writes no error line.
std::string ZeroDivide(const std::string& where) {
  return "duvrel-cli: " + where + ": EZeroDivide: 0 による浮動小数点数除算\n";
}

// Steps with any operand, read into the type as a decimal VALUE is.
INSTANTIATE_TEST_SUITE_P(
    Operands, CliCase,
    ::testing::Values(
        // The operand 0.2 is read, like the VALUE, by the x87 reader.
        Case{"AddADecimal",
             {"-f", "hex,double_rounding", "--step", "+0.2", "0.1"},
             "",
             "3FD3333333333334\tsame\n",
             "",
             0},
        // 1 + 2^-53 + 2^-62 rounds to 64 bits as a tie, then to even: one
        // rounding straight to double would go up.
        Case{"HexFloatOperandRoundsTwice",
             {"-f", "hex,double_rounding,single_rounding", "--step", "+0x1.002p-53", "1"},
             "",
             "3FF0000000000000\tdiffers\t3FF0000000000001 (1.0000000000000002)\n",
             "",
             0},
        // Each spelling keeps its own operation; the names are the ASCII ones.
        Case{"Spellings",
             {"-s", "×3", "-s", "÷4", "-s", "*2", "-s", "x0.5", "-s", "/0.25", "-f",
              "steps,decimal", "1"},
             "",
             "x3 /4 x2 x0.5 /0.25\t3\n",
             "",
             0},
        Case{"NegativeOperandsAndNegation",
             {"-s", "--1.5", "-s", "+-4", "-s", "-x", "-f", "decimal", "1"},
             "",
             "1.5\n",
             "",
             0},
        Case{"OperandInfinity", {"-s", "-inf", "-f", "decimal", "1"}, "", "-INF\n", "", 0},
        Case{"OperandWithTheDecimalMark",
             {"-m", ",", "-s", "x0,5", "-f", "steps,decimal", "3"},
             "",
             "x0,5\t1,5\n",
             "",
             0},
        // x / 0 is a division by zero, 0 / 0 an invalid operation.
        Case{"DivisionByZero",
             {"-s", "/0", "-f", "hex,flags", "1", "0", "-0.5"},
             "",
             "EZeroDivide\tEZeroDivide\nEInvalidOp\tEInvalidOp\nEZeroDivide\tEZeroDivide\n",
             ZeroDivide("argument 5") + InvalidOp("argument 6") + ZeroDivide("argument 7"),
             1},
        Case{"ProductOverflows",
             {"-s", "x1e300", "-s", "x1e10", "-f", "hex", "1"},
             "",
             "EOverflow\n",
             Overflow("argument 7"),
             1},
        // The operand is a float: 0.1 rounded to 24 bits.
        Case{"FloatOperand",
             {"-s", "+0.1", "-t", "float", "-f", "hex,shortest", "1", "0"},
             "",
             "3F8CCCCD\t1.1\n3DCCCCCD\t0.1\n",
             "",
             0},
        // An 80-bit operand keeps its 64 bits (3FFBCCCCCCCCCCCCCCCD, not
        // the double 0.1): 3 times it is 0x9999999999999999.C, rounded up.
        Case{"ExtendedOperand",
             {"-t", "extended", "-s", "+0.1", "-s", "x3", "-f", "hex,double_rounding", "0"},
             "",
             "3FFD999999999999999A\tsame\n",
             "",
             0},
        Case{"Json",
             {"-j", "-s", "+0.2", "-s", "×2", "-s", "-x", "-f", "hex", "0.1"},
             "",
             R"({"input":"0.1","type":"double","steps":["+0.2","x2","-x"],)"
             R"("hex":"BFE3333333333334"})"
             "\n",
             "",
             0}),
    CaseName);

// --little-endian: the digits are bytes in address order, lowest first.
INSTANTIATE_TEST_SUITE_P(
    ByteOrder, CliCase,
    ::testing::Values(
        Case{"Double",
             {"-x", "--little-endian", "-f", "hex", "9A 99 99 99 99 99 B9 3F", "0x9A3F",
              "00_00_00_00_00_00_F0_BF"},
             "",
             "3FB999999999999A\n0000000000003F9A\nBFF0000000000000\n",
             "",
             0},
        Case{"Float",
             {"-x", "--little-endian", "-t", "float", "-f", "hex", "CD CC CC 3D"},
             "",
             "3DCCCCCD\n",
             "",
             0},
        Case{"Extended",
             {"-x", "--little-endian", "-t", "extended", "-f", "hex",
              "00 00 00 00 00 00 00 80 FF 3F", "01"},
             "",
             "3FFF8000000000000000\n00000000000000000001\n",
             "",
             0},
        // Half a byte, or more bytes than the type has.
        Case{
            "BadPatterns",
            {"-x", "--little-endian", "-t", "float", "-f", "hex", "9A 9", "3ff", "00 00 80 3F 00"},
            "",
            "EConvertError\nEConvertError\nEConvertError\n",
            "duvrel-cli: argument 7: EConvertError: '9A 9' の 4 文字目 '9' は対になる桁があり"
            "ません\n"
            "duvrel-cli: argument 8: EConvertError: '3ff' の 3 文字目 'f' "
            "は対になる桁がありません\n"
            "duvrel-cli: argument 9: EConvertError: '00 00 80 3F 00' の 13 文字目 '0' で 8 桁を超え"
            "ます\n",
            1},
        // The window's decoding ("3ff" is 3FF0000000000000), then the bytes
        // turned round.
        Case{"Lenient",
             {"-x", "--lenient", "--little-endian", "-f", "hex", "3ff", "9A99"},
             "",
             "000000000000F03F\n000000000000999A\n",
             "",
             0}),
    CaseName);

// The bytes in memory and the conditions raised.
INSTANTIATE_TEST_SUITE_P(
    BytesAndFlags, CliCase,
    ::testing::Values(
        Case{"DoubleBytes",
             {"-f", "bytes", "0.1", "-0"},
             "",
             "9A 99 99 99 99 99 B9 3F\n00 00 00 00 00 00 00 80\n",
             "",
             0},
        // The 80-bit format stores the reading exactly: its store raises
        // nothing.
        Case{"ExtendedBytes",
             {"-t", "extended", "-f", "bytes,flags", "0.1"},
             "",
             "CD CC CC CC CC CC CC CC FB 3F\tnone\n",
             "",
             0},
        Case{"ReadingFlags",
             {"-f", "flags", "0.5", "0.1", "1e-310", "4e-320"},
             "",
             "none\ninexact\nunderflow inexact\nunderflow inexact\n",
             "",
             0},
        Case{
            "FloatReadingFlags",
            {"-t", "float", "-f", "bytes,flags", "0.1", "1e-40", "1e-46", "0.375"},
            "",
            "CD CC CC 3D\tinexact\nC2 16 01 00\tunderflow inexact\n00 00 00 00\tunderflow inexact\n"
            "00 00 C0 3E\tnone\n",
            "",
            0},
        // A pattern raises nothing by being read; a subnormal operand raises
        // denormal when loaded, and an exact tiny result no underflow.
        Case{"StepFlags",
             {"-x", "-s", "/2", "-f", "hex,flags", "3FB999999999999A", "0000000000000003",
              "0010000000000000", "0010000000000001"},
             "",
             "3FA999999999999A\tnone\n"
             "0000000000000002\tunderflow inexact denormal\n"
             "0008000000000000\tnone\n"
             "0008000000000000\tunderflow inexact\n",
             "",
             0},
        Case{"Json",
             {"-j", "-f", "bytes,flags", "1e-310", "2"},
             "",
             R"({"input":"1e-310","type":"double","steps":[],"bytes":"2B E6 70 8B 68 12 00 00",)"
             R"("flags":["underflow","inexact"]})"
             "\n"
             R"({"input":"2","type":"double","steps":[],"bytes":"00 00 00 00 00 00 00 40",)"
             R"("flags":[]})"
             "\n",
             "",
             0}),
    CaseName);

// Lines as they come: empty ones, NUL bytes, a last line without a line feed,
// a carriage return before a line feed (which ends the line with it) and
// elsewhere (part of the line).
INSTANTIATE_TEST_SUITE_P(
    Lines, CliCase,
    ::testing::Values(
        Case{"DecimalLines",
             {"-f", "hex"},
             std::string("\n1\0\n1\r\n-2\r\n1\r2\n3\r", 17),
             "EConvertError\nEConvertError\n3FF0000000000000\nC000000000000000\nEConvertError\n"
             "4008000000000000\n",
             ConvertError("line 1", "") + ConvertError("line 2", "1\\x00") +
                 ConvertError("line 5", "1\\x0D2"),
             1},
        Case{"PatternLines",
             {"-x", "-f", "hex"},
             "0x400921FB54442D18\r\n3ff\n3FF0_0000 0000_0001\n 7ff\t\n",
             "400921FB54442D18\n3FF0000000000000\n3FF0000000000001\n7FF0000000000000\n",
             "",
             0},
        Case{"LenientPatternLines",
             {"-x", "--lenient", "-f", "hex"},
             std::string("\n\xFF\xFF"
                         "3ff\n4\0\n7ff",
                         13),
             "0000000000000000\n003FF00000000000\n0400000000000000\n7FF0000000000000\n",
             "",
             0},
        Case{"NoInput", {"-f", "hex"}, "", "", "", 0}),
    CaseName);

// How the command line is taken apart. A number with a minus sign is a value even before "--";
// after it "-f" is one too, and fails as argument 6 because "--" is counted. StepMinusOne gives
// the step in four spellings, and steps add up: 4 - 4 = 0. A repeated -t or -f instead replaces
// the earlier one. "-xs+1" is -x followed by -s with the operand +1, so 3F800000 (1) becomes
// 40000000 (2). With --mark "," the comma is also used in the output, and 1.5 is refused.
INSTANTIATE_TEST_SUITE_P(
    Options, CliCase,
    ::testing::Values(
        Case{"NegativeValues",
             {"-f", "hex", "-1.5", "--", "-.5", "-f"},
             "",
             "BFF8000000000000\nBFE0000000000000\nEConvertError\n",
             ConvertError("argument 6", "-f"),
             1},
        Case{"StepMinusOne",
             {"--step", "-1", "--step=-1", "-s-1", "-s", "-1", "-f", "decimal", "4"},
             "",
             "0\n",
             "",
             0},
        Case{"BundledAndAbbreviated",
             {"-xs+1", "--fi=hex", "--ty", "float", "3F800000"},
             "",
             "40000000\n",
             "",
             0},
        Case{"ValuesBeforeOptions", {"0.5", "--fields", "hex"}, "", "3FE0000000000000\n", "", 0},
        Case{"LaterOptionsWin",
             {"-t", "float", "-t", "double", "-f", "class", "-f", "hex", "1"},
             "",
             "3FF0000000000000\n",
             "",
             0},
        Case{"DecimalMark",
             {"--mark", ",", "-f", "decimal,hex", "1,5", "1.5"},
             "",
             "1,5\t3FF8000000000000\nEConvertError\tEConvertError\n",
             ConvertError("argument 6", "1.5"),
             1},
        Case{"Version", {"--version"}, "", "duvrel-cli " DUVREL_VERSION "\n", "", 0}),
    CaseName);

// The formats the x87 unit cannot store: read with one rounding, stepped
// with one rounding, IEEE 754's default results reported in flags, never an
// error; reading compares the reading through a double first.
INSTANTIATE_TEST_SUITE_P(
    OtherFormats, CliCase,
    ::testing::Values(
        Case{"HalfAndBfloat16",
             {"-f", "type,hex,exact", "-t", "half", "0.1"},
             "",
             "half\t2E66\t0.0999755859375\n",
             "",
             0},
        Case{"Bfloat16",
             {"-t", "bf16", "-f", "hex,exact", "0.1"},
             "",
             "3DCD\t0.10009765625\n",
             "",
             0},
        // E4M3: 448 is the largest finite, beyond it the NaN; no infinities.
        Case{"E4M3",
             {"-t", "e4m3", "-f", "hex,class,flags,next_up", "448", "500", "--", "-inf", "0x1p-9"},
             "",
             "7E\tnormal\tnone\t-\n7F\tquiet NaN\toverflow inexact\t-\n"
             "FF\tquiet NaN\tinvalid\t-\n01\tsubnormal\tnone\t02 (0.004)\n",
             "",
             0},
        // A pattern has as many digits as the width needs, and no more bits.
        Case{"Tf32Patterns",
             {"-t", "tf32", "-x", "-f", "hex,shortest", "1FC00", "3F8", "8FC00"},
             "",
             "1FC00\t1\n3F800\t1.701e+38\nEConvertError\tEConvertError\n",
             "duvrel-cli: argument 8: EConvertError: '8FC00' の 1 文字目 '8' で 19 ビットを"
             "超えます\n",
             1},
        // 0.1 read through a double first is some 4.6e17 quad ulps above.
        Case{"QuadReading",
             {"-t", "quad", "-f", "hex,reading,reading_ulps", "0.1", "0.5"},
             "",
             "3FFB999999999999999999999999999A\tdiffers\t461168601842738790\n"
             "3FFE0000000000000000000000000000\tsame\t0\n",
             "",
             0},
        // Overflow, division by zero and invalid operations are no errors here.
        Case{"DefaultResults",
             {"-t", "e5m2", "-f", "hex,flags", "-s", "/0", "1", "-s", "x0"},
             "",
             "7E\tinvalid division_by_zero\n",
             "",
             0},
        // Any exponent, as strtod reads it.
        Case{"HugeExponents",
             {"-t", "half", "-f", "hex,flags", "1e5000", "0.1e-5000"},
             "",
             "7C00\toverflow inexact\n0000\tunderflow inexact\n",
             "",
             0},
        Case{"CustomFormat",
             {"-t", "e8m23", "-f", "type,hex,decimal,double_rounding", "-s", "+0x1.002p-24", "1"},
             "",
             "e8m23\t3F800001\t-\tsame\n",
             "",
             0}),
    CaseName);

// Negation on every type, alone and inside a chain, held to the program's
// own reading of the negated text: a step that is skipped or applied twice
// shows as the wrong sign.
TEST(Steps, NegationChangesTheSignOnEveryType) {
  // One computation whose result is known without arithmetic in the test: the steps applied to
  // value must give the same bits as reading same_as with no steps.
  struct Chain {
    // In the order of application, each without its option. At least one is needed, because the
    // failure message below reads the first element.
    std::vector<std::string> steps;
    const char* value;
    // Must be a number that each tested type holds exactly. Otherwise the comparison would depend
    // on how the reading rounds and no longer on the sign alone.
    const char* same_as;  // the value read directly
  };
  // The numbers are small enough for the two fraction bits of e5m2: 1.5 is 1.1 and 3 is 1.1 times
  // 2 in binary, so no operand or intermediate result is rounded. The fourth chain goes 1.5, -1.5,
  // -3, 3. Its two negations cancel, so a fault that hits both alike would not show there; the
  // chains with a single -x are needed beside it. In the second chain a skipped negation would
  // give 2 instead of 0.
  const Chain chains[] = {
      {{"-x"}, "1", "-1"},               //
      {{"-x", "+1"}, "1", "0"},          // -1 + 1 is +0 to nearest
      {{"+1", "-x"}, "1", "-2"},         //
      {{"-x", "x2", "-x"}, "1.5", "3"},  //
      {{"-x"}, "-0", "0"},               // the sign of a zero too
  };
  // The three types the x87 unit stores, then those it cannot, which are stepped with a single
  // rounding. e8m23 stands for the custom eXmY formats; it has the layout of float but is asked
  // for by its custom name. Ten types with five chains make 50 comparisons and 100 runs.
  for (const char* type : {"double", "float", "extended", "half", "bfloat16", "tf32", "e5m2",
                           "e4m3", "quad", "e8m23"}) {
    for (const Chain& c : chains) {
      // hex is the field to compare because it shows the sign bit itself. The decimal field writes
      // a negative zero as 0, as the NegativeZero row shows, so with it the chain that turns -0
      // into 0 would pass even if the step did nothing.
      std::vector<std::string> args = {"-t", type, "-f", "hex"};
      // Each step goes in behind its own -s. This matters for "-x", which is the negation only as
      // the operand of -s; standing alone it would be the option that reads values as patterns.
      // The second chain on double becomes: -t double -f hex -s -x -s +1 -- 1.
      for (const std::string& step : c.steps) args.insert(args.end(), {"-s", step});
      // The "--" ends the options, so a value such as -0 cannot be mistaken for one.
      args.insert(args.end(), {"--", c.value});
      const CliResult got = RunCli(args);
      // The reference run has the same type and field but no steps. No expected pattern is stored
      // for any type, so adding a type needs only its name in the list; that the reading itself is
      // right is left to the rows above.
      const CliResult want = RunCli({"-t", type, "-f", "hex", "--", c.same_as});
      // ASSERT, because a failed reference is useless: its output would be an error kind, and a
      // stepped run failing in the same way would compare as equal. It ends the whole test, so the
      // remaining types and chains are not tried.
      ASSERT_EQ(want.status, 0) << type << " " << c.same_as;
      // EXPECT, so that the loops go on and one run of the test shows every type and chain that
      // differs. The loops give no case name of their own; the appended text has to identify the
      // pair by type, value, number of steps and first step.
      EXPECT_EQ(got.out, want.out) << type << " " << c.value << " after " << c.steps.size()
                                   << " steps, first " << c.steps.front();
      // Standard error is not compared here, so a failure in the stepped run is caught by its
      // status and by the error kind standing where the pattern should be.
      EXPECT_EQ(got.status, 0) << type;
    }
  }
}

// A one-line diagnosis and the short usage, exit status 2, nothing answered.
INSTANTIATE_TEST_SUITE_P(
    UsageErrors, CliCase,
    ::testing::Values(
        Case{"UnknownLongOption",
             {"--bogus", "1"},
             "",
             "",
             "duvrel-cli: unrecognized option '--bogus'\n" + kUsage,
             2},
        Case{
            "AmbiguousPrefix",
            {"--he", "1"},
            "",
            "",
            "duvrel-cli: option '--he' is ambiguous; possibilities: '--hex' '--header' '--help'\n" +
                kUsage,
            2},
        Case{"UnknownShortOption",
             {"-xq", "1"},
             "",
             "",
             "duvrel-cli: invalid option -- 'q'\n" + kUsage,
             2},
        Case{"MissingArgument",
             {"1", "--step"},
             "",
             "",
             "duvrel-cli: option '--step' requires an argument\n" + kUsage,
             2},
        Case{"MissingShortArgument",
             {"1", "-t"},
             "",
             "",
             "duvrel-cli: option requires an argument -- 't'\n" + kUsage,
             2},
        Case{"UnwantedArgument",
             {"--json=yes", "1"},
             "",
             "",
             "duvrel-cli: option '--json' doesn't allow an argument\n" + kUsage,
             2},
        Case{"UnknownType",
             {"-t", "e16m3", "1"},
             "",
             "",
             "duvrel-cli: invalid type 'e16m3' for -t: choose double, float, extended, half, "
             "bfloat16, tf32, e5m2, e4m3, quad or eXmY (X 2 to 15 exponent bits, Y 1 to 112 "
             "fraction bits)\n" +
                 kUsage,
             2},
        Case{"UnknownStep",
             {"--step=%2", "1"},
             "",
             "",
             "duvrel-cli: invalid step '%2' for --step: choose +V, -V, xV (*V, ×V) or /V (÷V) "
             "with a number V, or -x\n" +
                 kUsage,
             2},
        // The operand is read as a VALUE of the type is, once every option
        // is known: the type may come later.
        Case{"StepOperandNotANumber",
             {"--step", "+abc", "1"},
             "",
             "",
             "duvrel-cli: invalid step '+abc' for --step: 'abc' は浮動小数点数ではありません\n" +
                 kUsage,
             2},
        Case{"StepOperandBeyondTheType",
             {"-s", "x1e39", "-t", "float", "1"},
             "",
             "",
             "duvrel-cli: invalid step 'x1e39' for -s: 浮動小数点数のオーバーフロー\n" + kUsage,
             2},
        Case{"StepWithoutOperand",
             {"-s+", "1"},
             "",
             "",
             "duvrel-cli: invalid step '+' for -s: '' は浮動小数点数ではありません\n" + kUsage,
             2},
        Case{"StepOperandMadeVisible",
             {"--step=/1\x1B[2J", "1"},
             "",
             "",
             "duvrel-cli: invalid step '/1\\x1B[2J' for --step: '1\\x1B[2J' は浮動小数点数ではあり"
             "ません\n" +
                 kUsage,
             2},
        Case{"LittleEndianWithoutHex",
             {"--little-endian", "1"},
             "",
             "",
             "duvrel-cli: option '--little-endian' needs '--hex'\n" + kUsage,
             2},
        Case{"UnknownField",
             {"-f", "hex,nope", "1"},
             "",
             "",
             "duvrel-cli: unknown field 'nope' in -f (see duvrel-cli --list-fields)\n" + kUsage,
             2},
        Case{"EmptyFieldList",
             {"--fields=", "1"},
             "",
             "",
             "duvrel-cli: unknown field '' in --fields (see duvrel-cli --list-fields)\n" + kUsage,
             2},
        Case{"FieldTwice",
             {"-f", "hex,class,hex", "1"},
             "",
             "",
             "duvrel-cli: field 'hex' named twice in -f\n" + kUsage,
             2},
        Case{"HeaderWithoutFields",
             {"--header", "-j", "1"},
             "",
             "",
             "duvrel-cli: option '--header' needs '--fields' (and not '--json')\n" + kUsage,
             2},
        Case{"BadMark",
             {"-m", "5", "1"},
             "",
             "",
             "duvrel-cli: invalid decimal mark '5' for -m: one ASCII punctuation character other "
             "than + and -\n" +
                 kUsage,
             2}),
    CaseName);

}  // namespace
}  // namespace duvrel::cli::testing
