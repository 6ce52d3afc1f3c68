// live_workspace_files.h — workspace files written as text by the two
// workspace builders: one workspace per stored chart of a portfolio, or one
// per live symbol with up to four intervals. The element texts are the ones
// the workspace reader expects of a freshly built workspace (root version
// "6.1", maximized chart windows); an indicator template's body is pasted in
// unchanged. Values pasted into attributes are escaped, so a symbol holding
// '&', '<' or a quote still gives a file the reader opens.
#pragma once
#include <string>

// Writes `chart_elements` framed by the root and "Workspace" elements to
// folder + WorkspaceFileName(name) ("\r" ends a line of the text; lines are written
// with this system's line end), through a file beside it that then replaces
// it. False on any error, with the file and the system's reason in `error`;
// a file already there is then left as it was.
bool WriteWorkspaceFile(const std::string& folder, const std::string& name, const std::string& chart_elements,
                        std::string* error = nullptr);

// The lines of a template file without its first two lines and its last one,
// joined with "\r" (none after the last line); the file may end its lines
// with CR, LF or CR LF. Empty for no file name, a file that cannot be read,
// or one of three lines or fewer.
std::string ReadTemplateBody(const std::string& template_file);

// The workspace of one stored chart, named after the chart with ':', '/' and
// '\' replaced by '_'; false when it could not be written.
bool WriteStoredChartWorkspace(const std::string& folder, const std::string& chart_name, int chart_number,
                               const std::string& template_file, std::string* error = nullptr);

// The live workspace of a symbol: one chart for `interval1` and one for each
// of `interval2` to `interval4` that is not empty. Named after the symbol's
// part behind its first ':' (the whole symbol without one).
bool WriteLiveWorkspace(const std::string& folder, const std::string& symbol, int bar_count, bool all_sessions,
                        const std::string& interval1, const std::string& interval2, const std::string& interval3,
                        const std::string& interval4, const std::string& template_file,
                        std::string* error = nullptr);

// The pieces, for the builders' tests and the file names they report.
std::string StoredChartWorkspaceName(const std::string& chart_name);
std::string LiveWorkspaceName(const std::string& symbol);
// "I" for an interval that is a number, else its first character.
std::string LiveChartTypeOf(const std::string& interval);
