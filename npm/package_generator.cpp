// textdice_npm_generator: writes the npm package's two entry points, an ES
// module and a CommonJS one, from one template, at build time. Every answer
// depends on the text's seed and the kind alone, so the engine rolls each of
// the 991 seeds × 3 kinds here, once, and both files carry the table: no
// WebAssembly, nothing to instantiate, no file read, and every number from
// the engine.
// It also writes each UTF-16 unit's reduction, one a line, which the suite
// compares with the package's seeds.
// Usage: textdice_npm_generator TEMPLATE OUTPUT_MJS OUTPUT_CJS UNIT_REDUCTIONS
#include "engine/roll_list.h"
#include "engine/text_seed.h"
#include "runtime/runtime_services.h"
#include "tools/files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using textdice::tools::ReadFile;
using textdice::tools::WriteFile;

// The table's digits: 64 printable ASCII characters from '#' up, '\\' left
// out, so that the strings need no escapes.
constexpr int DigitBase = '#';
constexpr int SkippedDigit = '\\';
constexpr std::uint64_t DigitRadix = 64;
// The largest number a group of results may pack into: JavaScript's doubles
// hold integers exactly up to 2^53, and decoding divides them.
constexpr std::uint64_t SafeLimit = std::uint64_t{1} << 53U;

// Replaces the one occurrence of the placeholder.
void Replace(std::string &text, std::string_view placeholder, const std::string &value) {
    const std::size_t at = text.find(placeholder);
    if (at == std::string::npos || text.find(placeholder, at + 1) != std::string::npos) {
        throw std::runtime_error("the template must hold " + std::string(placeholder) + " once");
    }
    text.replace(at, placeholder.size(), value);
}

// A JavaScript string literal in ASCII (\u escapes beyond), so that the file
// reads the same whatever charset a loader assumes.
std::string Quoted(std::u16string_view text) {
    std::string out = "\"";
    for (const char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\') {
            out += static_cast<char>(unit);
        } else {
            constexpr std::string_view Hex = "0123456789abcdef";
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += Hex[(static_cast<unsigned>(unit) >> static_cast<unsigned>(shift)) & 0xFU];
            }
        }
    }
    return out + '"';
}

std::string Quoted(std::string_view ascii) { return Quoted(std::u16string(ascii.begin(), ascii.end())); }

// How a kind's twenty results are packed: Groups numbers of Size results
// each, in base Radix (the number of distinct results), the first result
// the lowest digit, each number written in Chars base-64 digits, the high
// one first. Size is the most results whose number stays exact in a double.
struct Packing {
    std::uint64_t Radix = 0;
    std::size_t Size = 0;
    std::size_t Chars = 0;
};

Packing PackingOf(const textdice::DiceKindInfo &kind) {
    Packing packing;
    const int results = kind.MaxResult() - kind.MinResult() + 1;
    packing.Radix = static_cast<std::uint64_t>(results);
    for (std::size_t size = textdice::RollCount; size > 0; --size) {
        if (textdice::RollCount % size != 0) {
            continue;
        }
        std::uint64_t span = 1;
        for (std::size_t at = 0; at < size && span < SafeLimit; ++at) {
            span *= packing.Radix;
        }
        if (span <= SafeLimit) {
            packing.Size = size;
            for (std::uint64_t digits = 1; digits < span; digits *= DigitRadix) {
                ++packing.Chars;
            }
            return packing;
        }
    }
    throw std::runtime_error("a kind with too many results for one digit");
}

void AppendDigits(std::string &out, std::uint64_t number, std::size_t chars) {
    std::string digits(chars, ' ');
    for (std::size_t at = chars; at-- > 0; number /= DigitRadix) {
        int code = DigitBase + static_cast<int>(number % DigitRadix);
        code += code >= SkippedDigit ? 1 : 0;
        digits[at] = static_cast<char>(code);
    }
    if (number != 0) {
        throw std::runtime_error("a number too large for its digits");
    }
    out += digits;
}

// The twenty results of each kind for each seed, less the kind's least.
std::vector<std::vector<int>> SeedAnswers() {
    std::vector<std::vector<int>> answers;
    textdice::SeedAnswers rolls;
    for (int seed = textdice::MinTextSeed; seed <= textdice::MaxTextSeed; ++seed) {
        std::vector<int> answer;
        for (const textdice::DiceKindInfo &kind : textdice::DiceKinds) {
            for (const std::int16_t result : rolls.Of(static_cast<textdice::TextSeed>(seed), kind.Kind)) {
                if (result < kind.MinResult() || result > kind.MaxResult()) {
                    throw std::runtime_error("a result outside its kind's range");
                }
                answer.push_back(result - kind.MinResult());
            }
        }
        answers.push_back(std::move(answer));
    }
    return answers;
}

// Many seeds share their answers (527 distinct among 991), so the table holds
// each distinct answer once, kind by kind, packed (see Packing), and each seed
// names its answer by number in two digits. Dense, the table is small enough
// that gzip finds the CommonJS file's copy again in the ES module's, so both
// files carry it at little cost to the packed size.
constexpr std::size_t IndexChars = 2;

struct Table {
    std::string Answers;
    std::string AnswerOfSeed;
    std::size_t AnswerCount = 0;
    std::vector<Packing> Packings;
};

Table MakeTable() {
    const std::vector<std::vector<int>> bySeed = SeedAnswers();
    std::vector<std::vector<int>> distinct;
    Table table;
    for (const std::vector<int> &answer : bySeed) {
        auto found = std::find(distinct.begin(), distinct.end(), answer);
        if (found == distinct.end()) {
            found = distinct.insert(distinct.end(), answer);
        }
        AppendDigits(table.AnswerOfSeed, static_cast<std::uint64_t>(found - distinct.begin()), IndexChars);
    }
    table.AnswerCount = distinct.size();
    for (std::size_t kind = 0; kind < textdice::DiceKinds.size(); ++kind) {
        const Packing packing = PackingOf(textdice::DiceKinds[kind]);
        table.Packings.push_back(packing);
        for (const std::vector<int> &answer : distinct) {
            const std::size_t first = kind * textdice::RollCount;
            for (std::size_t group = 0; group < textdice::RollCount; group += packing.Size) {
                std::uint64_t number = 0;
                for (std::size_t at = packing.Size; at-- > 0;) {
                    number = number * packing.Radix + static_cast<std::uint64_t>(answer[first + group + at]);
                }
                AppendDigits(table.Answers, number, packing.Chars);
            }
        }
    }
    return table;
}

std::string List(auto &&item) {
    std::string list = "[";
    for (const textdice::DiceKindInfo &kind : textdice::DiceKinds) {
        if (list.size() > 1) {
            list += ", ";
        }
        list += item(kind);
    }
    list += ']';
    return list;
}

// The table's two strings, as declarations.
std::string TableDeclarations(const Table &table) {
    return "// The table (see the note above KIND_PACKINGS).\nconst ANSWERS = " + Quoted(table.Answers) +
           ";\nconst ANSWER_OF_SEED = " + Quoted(table.AnswerOfSeed) + ";\n";
}

// Each file carries the table; npm packs the CommonJS file before the ES
// module, so the table ends the one and begins the other, within gzip's
// 32 KiB window of each other.
std::string EsModule(std::string body, const Table &table) {
    Replace(body, "@TABLE_FIRST@", TableDeclarations(table));
    Replace(body, "@TABLE_LAST@", "");
    Replace(body, "@EXPORT@", "export");
    return body;
}

std::string CommonJsModule(std::string body, const Table &table) {
    Replace(body, "@TABLE_FIRST@", "");
    Replace(body, "@TABLE_LAST@", "\n" + TableDeclarations(table));
    Replace(body, "@EXPORT@", "module.exports =");
    return "\"use strict\";\n" + body;
}

std::string UnitReductions() {
    std::string lines;
    for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        lines +=
            std::to_string(textdice::ReduceCode(textdice::WideCharCode(static_cast<char16_t>(unit)))) + '\n';
    }
    return lines;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::cerr << "usage: textdice_npm_generator TEMPLATE OUTPUT_MJS OUTPUT_CJS UNIT_REDUCTIONS\n";
        return 2;
    }
    try {
        std::string body = ReadFile(argv[1]);
        Replace(body, "@KINDS@",
                List([](const textdice::DiceKindInfo &kind) { return Quoted(kind.Caption); }));
        Replace(body, "@LEAST_RESULTS@",
                List([](const textdice::DiceKindInfo &kind) { return std::to_string(kind.MinResult()); }));
        Replace(body, "@ROLL_COUNT@", std::to_string(textdice::RollCount));
        Replace(body, "@SEED_UNITS@", std::to_string(textdice::SeedUnitCount));
        Replace(body, "@MIN_SEED@", std::to_string(textdice::MinTextSeed));
        Replace(body, "@MAX_SEED@", std::to_string(textdice::MaxTextSeed));
        Replace(body, "@SEPARATOR@", Quoted(textdice::RollSeparator));
        Replace(body, "@TOO_SHORT@", Quoted(textdice::TooShortMessage));
        Replace(body, "@DIGIT_BASE@", std::to_string(DigitBase));
        Replace(body, "@SKIPPED_DIGIT@", std::to_string(SkippedDigit));
        Replace(body, "@DIGIT_RADIX@", std::to_string(DigitRadix));
        Replace(body, "@INDEX_CHARS@", std::to_string(IndexChars));
        const Table table = MakeTable();
        Replace(body, "@ANSWER_COUNT@", std::to_string(table.AnswerCount));
        std::size_t kind = 0;
        Replace(body, "@KIND_PACKINGS@", List([&](const textdice::DiceKindInfo &) {
                    const Packing &packing = table.Packings[kind++];
                    return "[" + std::to_string(packing.Radix) + ", " + std::to_string(packing.Size) + ", " +
                           std::to_string(packing.Chars) + "]";
                }));
        WriteFile(argv[2], EsModule(body, table));
        WriteFile(argv[3], CommonJsModule(body, table));
        WriteFile(argv[4], UnitReductions());
    } catch (const std::exception &error) {
        std::cerr << "textdice_npm_generator: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
