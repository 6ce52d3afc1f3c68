// live_workspace_files.cpp — see live_workspace_files.h.
#include "live/live_workspace_files.h"

#include "common/utf8_text.h"
#include "core/folders.h"
#include "core/xml_attr.h"
#include "platform/file_lookup.h"
#include "platform/file_replace.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace live_workspace_files {

// The pieces of a text between line ends (CR, LF or CR LF); a line end at the
// very end makes no empty last line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    // True while `line` holds text that no line end has closed yet. "a\r" gives one line, "a\rb"
    // gives two, and "a\r\rb" keeps the empty one in the middle.
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            // Steps over the LF of a CR LF pair; counted on its own, it would add an empty line
            // after each real one.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open) lines.push_back(line);
    return lines;
}

// The name with every ':', '/' and '\' as '_'.
std::string ReplacePathCharacters(std::string name) {
    for (char& c : name)
        if (c == ':' || c == '/' || c == '\\') c = '_';
    return name;
}

// The "\r" is a line mark for SplitLines, not what ends up on disk; the blank before it stays in
// the written line.
const char* const kChartStart = "    <chart windowType=\"0\" windowStatus=\"2\" > \r";
const char* const kChartEnd = "    </chart> \r";

}  // namespace live_workspace_files

namespace lwf = live_workspace_files;

bool WriteWorkspaceFile(const std::string& folder, const std::string& name, const std::string& chart_elements,
                        std::string* error) {
    namespace fs = std::filesystem;
    if (folder.empty() || name.empty()) return false;
    const std::string text = "<?xml version=\"1.0\"?> \r<QV6 version=\"6.1\"> \r"
                             "  <Workspace lastBars=\"1\" pdl=\"0\" dpl=\"0\"> \r" +
                             chart_elements + "  </Workspace> " + "\r" + "</QV6>";
    std::string out;
    // The frame ends its lines with "\r" and the last one has no end at all. Splitting and joining
    // again gives each line exactly one "\n", including the closing root element.
    for (const std::string& line : lwf::SplitLines(text)) out += line + "\n";
    std::string why;
    fs::path target = fs::path(folder) / WorkspaceFileName(name);
    try {
        // Resolved inside the try so that an exception becomes a reason in `why`. `target` then
        // still holds the unresolved path, and the message below can name the file.
        target = platform::ResolvePathNoCase(target);
        std::error_code ec;
        // The folder must already exist, as nothing here creates it. A missing folder, or a plain
        // file in its place, is reported with the system's text for ENOENT.
        if (!fs::is_directory(target.parent_path(), ec)) why = std::strerror(ENOENT);
        else if (platform::ReplaceFileContents(target, out, &why)) return true;
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (error) *error = "\"" + target.string() + "\": " + why;
    return false;
}

std::string ReadTemplateBody(const std::string& template_file) {
    if (template_file.empty()) return {};
    // Binary mode keeps the file's own CR and LF characters, which SplitLines tells apart itself.
    std::ifstream in(platform::ResolvePathNoCase(template_file), std::ios::binary);
    if (!in) return {};
    std::ostringstream all;
    all << SkipUtf8ByteOrderMark(in).rdbuf();
    if (in.bad()) return {};
    const std::vector<std::string> lines = lwf::SplitLines(all.str());
    std::string body;
    // A file of five lines gives those at index 2 and 3, joined by one "\r". The test is written
    // as `i + 1 < lines.size()` because `lines.size() - 1` would wrap round to a huge number for
    // an empty file.
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        if (i > 2) body += '\r';
        body += lines[i];
    }
    return body;
}

std::string StoredChartWorkspaceName(const std::string& chart_name) { return lwf::ReplacePathCharacters(chart_name); }

std::string LiveWorkspaceName(const std::string& symbol) {
    // "X:ABC" is named "ABC". Only the first colon separates, so "X:A:B" leaves "A:B", which then
    // becomes "A_B".
    const size_t colon = symbol.find(':');
    // Outside input names the file: no part of it may lead out of the group's folder.
    return lwf::ReplacePathCharacters(colon == std::string::npos ? symbol : symbol.substr(colon + 1));
}

std::string LiveChartTypeOf(const std::string& interval) {
    if (interval.empty()) return "I";
    bool number = true;
    // The cast is needed because isdigit is undefined for a negative char. "60" gives "I", "D"
    // gives "D", and a mixed text such as "5m" is no number and gives "5".
    for (char c : interval) number = number && std::isdigit(static_cast<unsigned char>(c));
    return number ? "I" : interval.substr(0, 1);
}

bool WriteStoredChartWorkspace(const std::string& folder, const std::string& chart_name, int chart_number,
                               const std::string& template_file, std::string* error) {
    // The template body follows the closed chartbox element inside the same chart. When the body
    // is empty, only a line of blanks stands in its place.
    const std::string elements = std::string(lwf::kChartStart) + "      <chartbox live=\"0\" chartNumber=\"" +
                                 std::to_string(chart_number) + "\" > \r      </chartbox> \r      " +
                                 ReadTemplateBody(template_file) + "\r" + lwf::kChartEnd;
    return WriteWorkspaceFile(folder, StoredChartWorkspaceName(chart_name), elements, error);
}

bool WriteLiveWorkspace(const std::string& folder, const std::string& symbol, int bar_count, bool all_sessions,
                        const std::string& interval1, const std::string& interval2, const std::string& interval3,
                        const std::string& interval4, const std::string& template_file, std::string* error) {
    // Read once, as each chart of the workspace gets the same body.
    const std::string body = ReadTemplateBody(template_file);
    std::string elements;
    for (const std::string* interval : {&interval1, &interval2, &interval3, &interval4}) {
        // Comparing addresses, not texts, singles out the first interval: it gets a chart even
        // when empty, while an empty second, third or fourth is left out.
        if (interval != &interval1 && interval->empty()) continue;
        const std::string type = LiveChartTypeOf(*interval);
        elements += lwf::kChartStart;
        elements += "      <chartbox live=\"1\" chartNumber=\"0\" chartType=\"" + EscapeXmlAttribute(type) +
                    "\" symbol=\"" + EscapeXmlAttribute(symbol) + "\" barCount=\"" + std::to_string(bar_count) +
                    "\" interval=\"" + EscapeXmlAttribute(*interval) + "\" allSessions=\"" +
                    (all_sessions ? "1" : "0") + "\" > \r      </chartbox> \r";
        if (!body.empty()) {
            elements += body + "\r";
        } else {
            // Without a template body the chart still needs a state element. Type "I" gets bar
            // type 4 and any other type gets 2.
            elements += "      <state barType=\"" + std::string(type == "I" ? "4" : "2") +
                        "\" showBars=\"1\" showSwings=\"0\" showMarker=\"0\" thickBars=\"0\" cd=\"0\"/> \r";
        }
        elements += lwf::kChartEnd;
    }
    return WriteWorkspaceFile(folder, LiveWorkspaceName(symbol), elements, error);
}
