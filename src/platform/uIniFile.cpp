#include "uIniFile.h"

#include "uException.h"
#include "uFiles.h"
#include "uText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace kep {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr const char* kEol = "\r\n";

// Line breaks inside a name or value would make new lines of their own on disk.
std::string OneLine(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

std::string ErrorText(int err) { return std::system_category().message(err); }

}  // namespace

namespace ini_detail {

// One line of the file: its text and the line end it had, kept byte for byte.
struct TLine {
    std::string text;
    std::string eol;
};

enum class TKind { Other, Section, Key };

struct TParsed {
    TKind kind = TKind::Other;
    std::string_view name;  // section or key, trimmed
    std::string_view value;  // trimmed
    std::size_t valueStart = 0;  // offset in the line just after '='
};

TParsed Parse(std::string_view text) {
    TParsed p;
    const std::string_view t = TrimWhiteSpace(text);
    if (t.empty() || t.front() == ';') return p;
    if (t.front() == '[') {
        const auto close = t.find(']');
        if (close == std::string_view::npos) return p;
        p.kind = TKind::Section;
        p.name = TrimWhiteSpace(t.substr(1, close - 1));
        return p;
    }
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) return p;
    p.name = TrimWhiteSpace(text.substr(0, eq));
    if (p.name.empty()) return p;  // "=value" names nothing
    p.kind = TKind::Key;
    p.value = TrimWhiteSpace(text.substr(eq + 1));
    p.valueStart = eq + 1;
    return p;
}

struct TIniText {
    std::string bom;
    std::vector<TLine> lines;

    std::string Join() const {
        std::string out = bom;
        for (const TLine& l : lines) out += l.text + l.eol;
        return out;
    }

    // Index of the first header naming the section, or npos.
    std::size_t FindSection(std::string_view name) const { return FindSectionFrom(0, name); }

    std::size_t FindSectionFrom(std::size_t from, std::string_view name) const {
        for (std::size_t i = from; i < lines.size(); ++i) {
            const TParsed p = Parse(lines[i].text);
            if (p.kind == TKind::Section && SameText(p.name, name)) return i;
        }
        return std::string::npos;
    }

    // One past the last line belonging to the section whose header is at index header.
    std::size_t SectionEnd(std::size_t header) const {
        for (std::size_t i = header + 1; i < lines.size(); ++i)
            if (Parse(lines[i].text).kind == TKind::Section) return i;
        return lines.size();
    }

    std::size_t FindKey(std::size_t header, std::string_view key) const {
        const std::size_t end = SectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i) {
            const TParsed p = Parse(lines[i].text);
            if (p.kind == TKind::Key && SameText(p.name, key)) return i;
        }
        return std::string::npos;
    }
};

}  // namespace ini_detail

using ini_detail::Parse;
using ini_detail::TIniText;
using ini_detail::TKind;
using ini_detail::TLine;
using ini_detail::TParsed;

namespace {

TIniText Split(std::string content) {
    TIniText ini;
    std::string_view rest(content);
    if (rest.substr(0, kBom.size()) == kBom) {
        ini.bom = std::string(kBom);
        rest.remove_prefix(kBom.size());
    }
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        if (nl == std::string_view::npos) {
            ini.lines.push_back({std::string(rest), ""});
            break;
        }
        std::string_view text = rest.substr(0, nl);
        const bool crlf = !text.empty() && text.back() == '\r';
        if (crlf) text.remove_suffix(1);
        ini.lines.push_back({std::string(text), std::string(crlf ? kEol : std::string_view("\n"))});
        rest.remove_prefix(nl + 1);
    }
    return ini;
}

// Reads the whole file. A missing file is empty. Other failures are empty for a reader,
// which learns the error in readError, but an error for a writer, which would otherwise
// replace a file it could not read.
TIniText Load(const std::string& fileName, bool forWrite, int* readError = nullptr) {
    int err = 0;
    std::optional<std::string> content = ReadWholeFile(fileName, &err);
    if (!content) {
        if (err == ENOENT) return {};
        if (!forWrite) {
            if (readError) *readError = err;
            return {};
        }
        throw Exception("Cannot read the file \"" + fileName + "\": " + ErrorText(err));
    }
    return Split(std::move(*content));
}

void Save(const std::string& fileName, const TIniText& ini) { ReplaceFile(fileName, ini.Join()); }

// A save that would change nothing still fails when the file could not be written, so a
// caller learns of an unwritable folder all the same.
void RequireWritable(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : fileName.substr(0, slash);
    if (::access(folder.c_str(), W_OK) != 0 || ::access(fileName.c_str(), W_OK) != 0)
        throw Exception("Cannot write the file \"" + fileName + "\": " + ErrorText(errno));
}

std::optional<double> ParseFloat(std::string_view s) {
    s = TrimWhiteSpace(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string Folded(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerAsciiChar(c);
    return out;
}

// Applies a batch of writes in one pass, with the result of writing them one by one: a
// key the first section of its name holds keeps its spelling and the spacing before its
// value; a new key goes after the last line of its section that is not blank; a new
// section goes at the end, its keys in the order first written.
template <typename TWrites>
void ApplyWrites(TIniText& ini, const TWrites& writes) {
    std::unordered_map<std::string, std::size_t> headerOf;  // folded section: first header
    std::unordered_map<std::string, std::size_t> lineOf;  // folded section, key: its line
    std::vector<std::size_t> headers;  // every header, in order
    std::string current;
    bool inFirst = false;
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        const TParsed p = Parse(ini.lines[i].text);
        if (p.kind == TKind::Section) {
            headers.push_back(i);
            current = Folded(p.name);
            inFirst = headerOf.emplace(current, i).second;
        } else if (p.kind == TKind::Key && inFirst) {
            lineOf.emplace(current + '\n' + Folded(p.name), i);
        }
    }
    const auto sectionEnd = [&](std::size_t header) {
        const auto next = std::upper_bound(headers.begin(), headers.end(), header);
        return next == headers.end() ? ini.lines.size() : *next;
    };

    std::map<std::size_t, std::vector<std::string>> inserts;  // before line: new lines
    std::vector<std::pair<std::string, std::vector<std::string>>> added;  // new sections
    std::unordered_map<std::string, std::size_t> addedIndex;
    for (const auto& w : writes) {
        const std::string section = Folded(w.Section);
        const auto header = headerOf.find(section);
        if (header == headerOf.end()) {
            auto [it, fresh] = addedIndex.emplace(section, added.size());
            if (fresh) added.push_back({"[" + w.Section + "]", {}});
            added[it->second].second.push_back(w.Key + "=" + w.Value);
            continue;
        }
        if (const auto line = lineOf.find(section + '\n' + Folded(w.Key)); line != lineOf.end()) {
            std::string& old = ini.lines[line->second].text;
            const TParsed p = Parse(old);
            const std::string_view was = TrimWhiteSpace(std::string_view(old).substr(p.valueStart));
            const std::size_t leading =
                was.empty() ? old.size() : static_cast<std::size_t>(was.data() - old.data());
            old = old.substr(0, leading) + w.Value;
            continue;
        }
        std::size_t at = sectionEnd(header->second);
        while (at > header->second + 1 && TrimWhiteSpace(ini.lines[at - 1].text).empty()) --at;
        inserts[at].push_back(w.Key + "=" + w.Value);
    }
    if (inserts.empty() && added.empty()) return;

    std::vector<TLine> out;
    out.reserve(ini.lines.size() + writes.size() + added.size());
    // A line written by us; a last line without its line end gets one first.
    const auto emit = [&out](std::string text) {
        if (!out.empty() && out.back().eol.empty()) out.back().eol = kEol;
        out.push_back(TLine{std::move(text), kEol});
    };
    auto next = inserts.begin();
    for (std::size_t i = 0; i <= ini.lines.size(); ++i) {
        if (next != inserts.end() && next->first == i) {
            for (std::string& text : next->second) emit(std::move(text));
            ++next;
        }
        if (i < ini.lines.size()) out.push_back(std::move(ini.lines[i]));
    }
    for (auto& [header, keys] : added) {
        emit(std::move(header));
        for (std::string& text : keys) emit(std::move(text));
    }
    ini.lines = std::move(out);
}
}  // namespace

TIniSnapshot TIniFile::Snapshot() const {
    int readError = 0;
    auto text = std::make_shared<const TIniText>(Text(false, &readError));
    return TIniSnapshot(std::move(text), readError);
}

std::string TIniSnapshot::ReadString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue) const {
    const TIniText& ini = *FText;
    const std::size_t header = ini.FindSection(TrimWhiteSpace(section));
    if (header == std::string::npos) return defaultValue;
    const std::size_t line = ini.FindKey(header, TrimWhiteSpace(key));
    if (line == std::string::npos) return defaultValue;
    return std::string(Parse(ini.lines[line].text).value);
}

int TIniSnapshot::ReadInteger(const std::string& section, const std::string& key,
                              int defaultValue) const {
    const std::string text = ReadString(section, key, std::string());
    return IniStrToInt(text).value_or(defaultValue);
}

bool TIniSnapshot::ReadBool(const std::string& section, const std::string& key,
                            bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double TIniSnapshot::ReadFloat(const std::string& section, const std::string& key,
                               double defaultValue) const {
    const std::string text = ReadString(section, key, std::string());
    return ParseFloat(text).value_or(defaultValue);
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    std::string sectionName(TrimWhiteSpace(OneLine(section)));
    std::string keyName(TrimWhiteSpace(OneLine(key)));
    if (keyName.empty()) return;  // could never be read back
    BeginUpdate();
    try {
        const std::string folded = Folded(sectionName) + '\n' + Folded(keyName);
        if (const auto it = FPendingIndex.find(folded); it != FPendingIndex.end()) {
            FPending[it->second].Value = OneLine(value);
        } else {
            FPendingIndex.emplace(folded, FPending.size());
            FPending.push_back({std::move(sectionName), std::move(keyName), OneLine(value)});
        }
    } catch (...) {
        FUpdateDepth--;
        throw;
    }
    EndUpdate();
}

void TIniFile::BeginUpdate() { ++FUpdateDepth; }

void TIniFile::EndUpdate() {
    if (FUpdateDepth <= 0 || --FUpdateDepth > 0) return;
    if (FPending.empty()) return;
    try {
        const TIniText before = Load(FFileName, true);
        TIniText after = before;
        ApplyWrites(after, FPending);
        if (!before.lines.empty() && after.Join() == before.Join()) {
            // The file already says so: no rewrite (each one costs a rename and a flush).
            FPending.clear();
            FPendingIndex.clear();
            RequireWritable(FFileName);
            return;
        }
        Store(after, false);
    } catch (...) {
        // A batch that failed is not tried again by the next write.
        FPending.clear();
        FPendingIndex.clear();
        throw;
    }
}

TIniText TIniFile::Text(bool forWrite, int* readError) const {
    TIniText ini = Load(FFileName, forWrite, readError);
    if (!FPending.empty()) ApplyWrites(ini, FPending);
    return ini;
}

void TIniFile::Store(const TIniText& text, bool changed) {
    if (!changed && FPending.empty()) return;
    // Forgotten first: a write that failed is not tried again by the next one.
    FPending.clear();
    FPendingIndex.clear();
    Save(FFileName, text);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    WriteString(section, key, std::string(buffer, result.ptr));
}

bool TIniSnapshot::SectionExists(const std::string& section) const {
    return !ReadSection(section).empty();
}

bool TIniSnapshot::ValueExists(const std::string& section, const std::string& key) const {
    const TIniText& ini = *FText;
    const std::size_t header = ini.FindSection(TrimWhiteSpace(section));
    return header != std::string::npos &&
           ini.FindKey(header, TrimWhiteSpace(key)) != std::string::npos;
}

std::vector<std::string> TIniSnapshot::ReadSections() const {
    const TIniText& ini = *FText;
    std::vector<std::string> names;
    for (const TLine& line : ini.lines) {
        const TParsed p = Parse(line.text);
        if (p.kind != TKind::Section) continue;
        bool known = false;
        for (const std::string& n : names) known = known || SameText(n, p.name);
        if (!known) names.emplace_back(p.name);
    }
    return names;
}

namespace {

// The keys of the section as a reader sees them: each once, with the first value.
std::vector<TParsed> SectionKeys(const TIniText& ini, std::string_view section) {
    std::vector<TParsed> keys;
    const std::size_t header = ini.FindSection(section);
    if (header == std::string::npos) return keys;
    const std::size_t end = ini.SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const TParsed p = Parse(ini.lines[i].text);
        if (p.kind != TKind::Key) continue;
        bool known = false;
        for (const TParsed& k : keys) known = known || SameText(k.name, p.name);
        if (!known) keys.push_back(p);
    }
    return keys;
}

}  // namespace

std::vector<std::string> TIniSnapshot::ReadSection(const std::string& section) const {
    std::vector<std::string> names;
    for (const TParsed& k : SectionKeys(*FText, TrimWhiteSpace(section)))
        names.emplace_back(k.name);
    return names;
}

std::vector<std::string> TIniSnapshot::ReadSectionValues(const std::string& section) const {
    std::vector<std::string> lines;
    for (const TParsed& k : SectionKeys(*FText, TrimWhiteSpace(section)))
        lines.push_back(std::string(k.name) + "=" + std::string(k.value));
    return lines;
}

void TIniFile::EraseSection(const std::string& section) {
    TIniText ini = Text(true);
    const std::string_view name = TrimWhiteSpace(section);
    bool changed = false;
    for (std::size_t header = ini.FindSection(name); header != std::string::npos;
         header = ini.FindSectionFrom(header, name)) {
        const std::size_t end = ini.SectionEnd(header);
        ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(header),
                        ini.lines.begin() + static_cast<std::ptrdiff_t>(end));
        changed = true;
    }
    Store(ini, changed);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    TIniText ini = Text(true);
    const std::size_t header = ini.FindSection(TrimWhiteSpace(section));
    const std::size_t line =
        header == std::string::npos ? header : ini.FindKey(header, TrimWhiteSpace(key));
    if (line != std::string::npos)
        ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(line));
    Store(ini, line != std::string::npos);
}

TIniUpdate::~TIniUpdate() {
    if (FDone) return;
    try {
        FIni.EndUpdate();
    } catch (...) {
        // Leaving by an exception already: the first failure is the one reported.
    }
}

void TIniUpdate::Commit() {
    FDone = true;
    FIni.EndUpdate();
}

}  // namespace kep
