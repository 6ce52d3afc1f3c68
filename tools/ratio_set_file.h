// ratio_set_file.h — the small XML files in which a ratio or count panel
// keeps a named set of its rows:
//   <QV4 version="4.01"><set><row selected="1" value="0.618" value1=".."
//        width="3" color="255"/>...</set></QV4>
// "width" and "color" are written only by panels that show them. A dialog may
// add attributes of its own to the root when saving and read them back from
// the "set" element when loading.
#pragma once
#include "tools/ratio_rows.h"

#include <pugixml.hpp>

#include <functional>
#include <string>
#include <vector>

// Called with the root element after the rows were written, before the save.
using TSetFileSaveHook = std::function<void(pugi::xml_node root)>;
// Called with the "set" element after the rows were read.
using TSetFileLoadHook = std::function<void(pugi::xml_node set)>;

// Writes every row and saves the document to `path` through a file beside
// it, so a failed save leaves an older set whole. Throws std::runtime_error
// "Unable to save the set file "<path>"" when it cannot be written.
void SaveRatioSetFile(const std::string& path, const TRatioRowsShape& shape, const std::vector<TRatioRowState>& rows,
                      const TSetFileSaveHook& on_save = {});

enum class TSetFileLoad { kMissing, kUnreadable, kNoSet, kLoaded };

// Reads a set file into `rows`. A missing file, or one without a "set"
// element, changes nothing. A file that cannot be parsed shows the message
// "Unable to open " and the quoted path and changes nothing. Element children
// "row" of "set" fill the rows in order (other nodes are skipped); rows
// beyond the last "row" keep their state, extra "row" elements are ignored.
// A value that is not a number gives that row the default (not selected, 0
// in every field) and a log warning naming the file, row and attribute.
TSetFileLoad LoadRatioSetFile(const std::string& path, const TRatioRowsShape& shape, std::vector<TRatioRowState>& rows,
                              const TSetFileLoadHook& on_load = {});

// How set files are parsed: comments and instructions are kept as nodes so
// that rows are matched to element nodes alone, whatever else a hand-edited
// file holds.
inline constexpr unsigned kRatioSetParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;

// The rows parts of the two above: one "row" child of `set` per row, and the
// "row" children of `set` read into `rows` (`source` names the file in log
// lines).
void WriteRatioSetRows(pugi::xml_node set, const TRatioRowsShape& shape, const std::vector<TRatioRowState>& rows);
void ReadRatioSetRows(const pugi::xml_node& set, const std::string& source, const TRatioRowsShape& shape,
                      std::vector<TRatioRowState>& rows);

// The "type" attribute that tells price sets from count sets: "price" for
// panels with decimals, "count" for whole numbers; read with default "count".
void WriteRatioSetKind(pugi::xml_node element, int decimal_digits);
std::string ReadRatioSetKind(const pugi::xml_node& element);
