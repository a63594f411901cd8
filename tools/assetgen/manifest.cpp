/*
 * Turns the manifest text into checked entries. Each line is trimmed, split into fields and put
 * through a chain of checks; the first one that fails records a message with file and line number
 * and drops that line, and reading goes on, so one run shows the problems of many lines. Entries
 * keep the order of the file. A caller must look at the errors before using the entries, because
 * the good lines are returned even when others were refused.
 */
#include "manifest.h"

#include <fstream>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

// The carriage return is included so that files with Windows line endings do not carry it into the
// last field.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Keeps empty fields, so the field count is the number of separators plus one: "a||b" gives "a",
// "" and "b".
std::vector<std::string> split(const std::string& s, char d) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == d) {
            out.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(trim(cur));
    return out;
}

// Both numbers must use up their whole part: "64x32" passes, while "64x32px" stops after 2 of 4
// characters and fails. Missing or huge numbers make stoi throw, which also means false. w and h
// may have been changed even then.
bool parseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    try {
        std::size_t used = 0;
        w = std::stoi(s.substr(0, x), &used);
        if (used != x) return false;
        const std::string rest = s.substr(x + 1);
        h = std::stoi(rest, &used);
        if (used != rest.size()) return false;
    } catch (...) {
        return false;
    }
    return w > 0 && h > 0 && w <= 4096 && h <= 4096;
}

}  // namespace

std::optional<Kind> kindFromName(const std::string& name) {
    if (name == "picture") return Kind::Picture;
    if (name == "sound") return Kind::Sound;
    if (name == "particle") return Kind::Particle;
    if (name == "ui") return Kind::Ui;
    if (name == "shader") return Kind::Shader;
    if (name == "captions") return Kind::Captions;
    return std::nullopt;
}

// Without a default case, compilers can warn when a new kind has no name here.
const char* kindName(Kind k) {
    switch (k) {
        case Kind::Picture: return "picture";
        case Kind::Sound: return "sound";
        case Kind::Particle: return "particle";
        case Kind::Ui: return "ui";
        case Kind::Shader: return "shader";
        case Kind::Captions: return "captions";
    }
    return "?";
}

Manifest readManifest(const std::string& file) {
    Manifest m;
    std::ifstream in(file);
    if (!in) {
        m.errors.push_back(file + ": cannot open");
        return m;
    }
    std::set<std::string> seen;
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        auto where = [&] { return file + ":" + std::to_string(lineNo) + ": "; };
        const auto f = split(line, '|');
        if (f.size() != 5 && f.size() != 6) {
            m.errors.push_back(where() + "expected 5 fields separated by '|' (6 with a mark), got " +
                               std::to_string(f.size()));
            continue;
        }
        Entry e;
        e.path = f[0];
        e.size = f[2];
        e.look = f[3];
        e.role = f[4];
        e.line = lineNo;
        const auto kind = kindFromName(f[1]);
        if (!kind) {
            m.errors.push_back(where() + "unknown kind '" + f[1] + "'");
            continue;
        }
        e.kind = *kind;
        // Paths are joined to the output root, so absolute ones and those with ".." are refused.
        // The test is for the two dots anywhere, so "a..b.png" is refused too.
        if (e.path.empty() || e.path[0] == '/' || e.path.find("..") != std::string::npos) {
            m.errors.push_back(where() + "bad path '" + e.path + "'");
            continue;
        }
        // The path is remembered before the later checks, so repeating a line that fails one of
        // those is still reported as a duplicate.
        if (!seen.insert(e.path).second) {
            m.errors.push_back(where() + "duplicate path '" + e.path + "'");
            continue;
        }
        // Only pictures have their size parsed; width and height stay 0 for the other kinds.
        if (e.kind == Kind::Picture && !parseSize(e.size, e.width, e.height)) {
            m.errors.push_back(where() + "picture size must be WxH, got '" + e.size + "'");
            continue;
        }
        if (e.kind == Kind::Sound && e.size.rfind("say:", 0) != 0 && e.size.rfind("fx:", 0) != 0) {
            m.errors.push_back(where() + "sound size must start with 'say:' or 'fx:'");
            continue;
        }
        if (f.size() == 6) {
            if (f[5] != "instruction") {
                m.errors.push_back(where() + "unknown mark '" + f[5] + "' (the one mark is 'instruction')");
                continue;
            }
            if (e.kind != Kind::Sound || e.size.rfind("say:", 0) != 0) {
                m.errors.push_back(where() + "only a spoken line ('say:') can be an instruction");
                continue;
            }
            e.instruction = true;
        }
        m.entries.push_back(std::move(e));
    }
    return m;
}

}  // namespace assetgen
