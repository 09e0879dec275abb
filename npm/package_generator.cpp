// textdice_npm_generator: writes the npm package's two entry points, an ES
// module and a CommonJS one, from one template, at build time. Every answer
// depends on the text's seed and the kind alone, so the engine rolls each of
// the 991 seeds × 3 kinds here, once, and the package carries the table: no
// WebAssembly, nothing to instantiate, and every number from the engine.
// It also writes each UTF-16 unit's reduction, one a line, which the suite
// compares with the package's seeds.
// Usage: textdice_npm_generator TEMPLATE OUTPUT_MJS OUTPUT_CJS UNIT_REDUCTIONS
#include "engine/roll_list.h"
#include "engine/text_seed.h"
#include "runtime/runtime_services.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// An answer's results, each as one character: '0' + (result - the kind's
// least); the largest (2D6's 12 - 2) is ':'. Safe in a JavaScript string.
constexpr char ResultBase = '0';
constexpr int ResultSpan = 16; // 4 bits

std::string ReadFile(const char *path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(std::string("cannot read ") + path);
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void WriteFile(const char *path, const std::string &contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
    if (!out.flush()) {
        throw std::runtime_error(std::string("cannot write ") + path);
    }
}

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

// The twenty results of each kind for each seed, as one string per seed:
// kind by kind, each result one character.
std::vector<std::string> SeedAnswers() {
    std::vector<std::string> answers;
    textdice::RuntimeRandom random;
    for (int seed = textdice::MinTextSeed; seed <= textdice::MaxTextSeed; ++seed) {
        std::string answer;
        for (const textdice::DiceKindInfo &kind : textdice::DiceKinds) {
            random.Reset(textdice::ResetArgument);
            random.Reseed(static_cast<textdice::TextSeed>(seed));
            for (const std::int16_t result : textdice::RollDice(kind.Kind, random)) {
                const int offset = result - kind.MinResult();
                if (offset < 0 || offset >= ResultSpan) {
                    throw std::runtime_error("a result outside its kind's range");
                }
                answer += static_cast<char>(ResultBase + offset);
            }
        }
        answers.push_back(std::move(answer));
    }
    return answers;
}

// Many seeds share their answers (527 distinct among 991), so the table holds
// each distinct answer once, kind by kind (a kind's results compress best
// together), and each seed names its answer by number, in two characters of
// IndexBase + 0 to IndexRadix - 1, the high one first.
constexpr char IndexBase = '0';
constexpr std::size_t IndexRadix = 32;

struct Table {
    std::string Answers;
    std::string AnswerOfSeed;
};

Table MakeTable() {
    const std::vector<std::string> bySeed = SeedAnswers();
    std::vector<std::string> distinct;
    Table table;
    for (const std::string &answer : bySeed) {
        auto found = std::find(distinct.begin(), distinct.end(), answer);
        if (found == distinct.end()) {
            found = distinct.insert(distinct.end(), answer);
        }
        const auto number = static_cast<std::size_t>(found - distinct.begin());
        if (number >= IndexRadix * IndexRadix) {
            throw std::runtime_error("too many distinct answers for two characters");
        }
        table.AnswerOfSeed += static_cast<char>(IndexBase + number / IndexRadix);
        table.AnswerOfSeed += static_cast<char>(IndexBase + number % IndexRadix);
    }
    for (std::size_t kind = 0; kind < textdice::DiceKinds.size(); ++kind) {
        for (const std::string &answer : distinct) {
            table.Answers += answer.substr(kind * textdice::RollCount, textdice::RollCount);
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

// The ES module holds the table; the CommonJS one, which only runtimes with a
// file system load (bundlers take the ES module), reads it from that file's
// text, so that the package carries it once.
std::string EsModule(std::string body, const Table &table) {
    Replace(body, "@TABLE_READER@", "");
    Replace(body, "@ANSWERS@", Quoted(table.Answers));
    Replace(body, "@ANSWER_OF_SEED@", Quoted(table.AnswerOfSeed));
    Replace(body, "@EXPORT@", "export");
    return body;
}

std::string CommonJsModule(std::string body) {
    Replace(body, "@TABLE_READER@",
            R"(// The table, read from the ES module beside this file, which holds it: each
// string is alone on its line, as "const NAME = "...";", in plain ASCII.
const ES_MODULE = require("fs").readFileSync(require("path").join(__dirname, "textdice.mjs"), "latin1");
function tableString(name) {
    const found = new RegExp(`^const ${name} = ("[ -~]*");$`, "m").exec(ES_MODULE);
    if (found === null) {
        throw new Error(`textdice: textdice.mjs lacks ${name}`);
    }
    return JSON.parse(found[1]);
}
)");
    Replace(body, "@ANSWERS@", "tableString(\"ANSWERS\")");
    Replace(body, "@ANSWER_OF_SEED@", "tableString(\"ANSWER_OF_SEED\")");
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
        Replace(body, "@RESULT_BASE@", std::to_string(static_cast<int>(ResultBase)));
        Replace(body, "@INDEX_BASE@", std::to_string(static_cast<int>(IndexBase)));
        Replace(body, "@INDEX_RADIX@", std::to_string(IndexRadix));
        const Table table = MakeTable();
        WriteFile(argv[2], EsModule(body, table));
        WriteFile(argv[3], CommonJsModule(body));
        WriteFile(argv[4], UnitReductions());
    } catch (const std::exception &error) {
        std::cerr << "textdice_npm_generator: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
