// Whole files in and out, for the programs that write the page and the npm
// package at build time: a file that cannot be read or written stops the
// build with its name.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace textdice::tools {

inline std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

inline void WriteFile(const std::string &path, const std::string &contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace textdice::tools
