// matrix_cycles.cpp — reading, laying out, inverting and saving a pane's
// matrix cycles. See matrix_cycles.h.
#include "tools/matrix_cycles.h"
#include "tools/string_table.h"

#include "common/civil_date.h"
#include "common/utf8_text.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "core/xml_attr.h"
#include "platform/file_lookup.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Reads template and market files into dated points, keeps the user's inversions of those points
// and saves both choices and inversions as XML. TMatrixCycleManager owns the five cycles and
// decides in LoadFiles which files need reading, by comparing path, time stamp and size. A
// template gives dates directly; a market file gives only day offsets, which LayoutData adds to
// the dates of a template's points numbered 1. Inversions live on the points, so files must be
// loaded before a cycle's ReadXml can replay them. A file that cannot be read is logged and leaves
// its cycle empty.
constexpr const char* kLoadError = "Error loading Matrix Cycle data. ";

// The file's lines without their line ends; throws when it cannot be read.
std::vector<std::string> MatrixFileLines(const std::string& path) {
    std::ifstream in(platform::ResolvePathNoCase(path), std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file " + path);
    std::ostringstream text;
    // The mark is skipped so that it does not become part of the first line, which in a template
    // is the date format. An empty file only sets a fail flag on the string stream and gives an
    // empty text, while a real read error shows as bad() on the input.
    text << SkipUtf8ByteOrderMark(in).rdbuf();
    if (in.bad()) throw std::runtime_error("Cannot read file " + path);
    return SplitMatrixLines(text.str());
}

// A date of a template line in the file's own format, with an optional
// time of day ("h:mm" or "h:mm:ss") after a space.
double ParseTemplateDate(const std::string& text, const std::string& format) {
    const std::string trimmed = Trim(text);
    // The date ends where its format does: a format may hold blanks itself.
    size_t end = 0;
    // With format "M/d/yyyy" and text "3/15/2024 14:30", end becomes 9; the rest splits into "14"
    // and "30", and the seconds stay 0.
    double date = ParseShortDatePrefix(trimmed, format, end);
    if (end >= trimmed.size()) return date;
    if (trimmed[end] != ' ') throw EConvertError("Invalide Date Time Format: " + text);
    const std::vector<std::string> parts = SplitText(Trim(trimmed.substr(end)), ":");
    if (parts.size() < 2 || parts.size() > 3) throw EConvertError("Invalide Date Time Format: " + text);
    int hms[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::optional<int32_t> v = ParseMatrixWholeNumber(parts[i]);
        if (!v || *v < 0) throw EConvertError("Invalide Date Time Format: " + text);
        hms[i] = *v;
    }
    // An hour of 24 or a minute or second of 60 is refused, not carried over into the next unit.
    if (hms[0] > 23 || hms[1] > 59 || hms[2] > 59) throw EConvertError("Invalide Date Time Format: " + text);
    return civil::SerialDateTime(static_cast<int64_t>(date), EncodeTime(hms[0], hms[1], hms[2]));
}

// Whether the file at `path` exists (any case), the key it loads under, and
// its time stamp and size.
struct TMatrixFile {
    std::string key;   // the upper-cased path
    bool exists = false;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    // Whether `cycle` holds this file as it is now on disk.
    bool LoadedIn(const TMatrixCycle& cycle) const {
        // All three must agree: the path tells one file from another, the time and size tell an
        // edited file from the one that was read.
        return key == cycle.FileName && time == cycle.FileTime && size == cycle.FileSize;
    }
    // The cycle that has just read this file holds its key and stamp.
    void StampLoaded(TMatrixCycle& cycle) const {
        // A failed load leaves FileName empty, so nothing is stamped and the next LoadFiles tries
        // the file again. The stamp was taken before the read, so a file changed in between looks
        // different the next time and is read again.
        if (cycle.FileName.empty()) return;
        cycle.FileName = key;
        cycle.FileTime = time;
        cycle.FileSize = size;
    }
};

TMatrixFile LocateMatrixFile(const std::string& folder, const std::string& name) {
    const std::string path = folder + name;
    const auto found = platform::FindPathNoCase(path);
    TMatrixFile file{UpperCase(path)};
    std::error_code ec;
    // Only a regular file counts; a folder of the same name is treated as no file at all.
    file.exists = found && std::filesystem::is_regular_file(*found, ec);
    if (file.exists) {
        file.time = std::filesystem::last_write_time(*found, ec);
        file.size = std::filesystem::file_size(*found, ec);
    }
    return file;
}

std::string SubFolderNoCase(const std::string& name) {
    const std::string base = GetMatrixCyclesFolder();
    // Without this test an unset base would give "markets/", a path relative to the working
    // directory. The base must end in a separator, since the name is appended to it directly.
    if (base.empty()) return std::string();
    if (auto found = platform::FindInFolderNoCase(base, name)) return found->string() + "/";
    return base + name + "/";
}

}  // namespace

bool IsPlainMatrixName(std::string_view name) {
    if (name == "." || name == "..") return false;
    // A null character is refused because calls that take C strings would end the path there and
    // open something other than the name that was checked.
    return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::optional<int32_t> ParseMatrixWholeNumber(std::string_view text) {
    const std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    const char* first = t.data();
    // std::from_chars takes a leading minus but no plus, so the plus is stepped over by hand.
    if (*first == '+') ++first;
    int32_t value = 0;
    const auto [p, ec] = std::from_chars(first, t.data() + t.size(), value);
    // The whole text must be used up: " 42 " gives 42, while "12.5" stops at the dot and gives
    // none. A value outside 32 bits, such as 2147483648, gives none as well, not a clipped number.
    if (ec != std::errc() || p != t.data() + t.size() || p == first) return std::nullopt;
    return value;
}

std::vector<std::string> SplitMatrixLines(std::string_view text) {
    const std::vector<std::string_view> views = SplitTextLines(text);
    // The views point into the caller's text, which may be a temporary as in MatrixFileLines, so
    // the lines are copied into strings of their own.
    return {views.begin(), views.end()};
}

std::string MatrixTemplatesFolder() { return SubFolderNoCase("templates"); }
std::string MatrixMarketsFolder() { return SubFolderNoCase("markets"); }

// ---- points ----

void TMatrixDataPoint::ToggleInversion() {
    if (Id == 1) {
        ToggleStaticInversion();
        return;
    }
    // Inversion records that the user's change starts here; Inverted is the resulting display
    // state. Both are flipped, not set, so changes stack: for points at days 10, 20, 30 and 40,
    // none numbered 1, inverting at 20 gives 0,1,1,1 and then at 30 gives 0,1,0,0. Because flips
    // commute, replaying saved inversions in another order ends in the same state.
    Inversion ^= 1;
    Inverted ^= 1;
    if (!Cycle) return;
    // Later means a greater date, not a later place in the list, since LayoutData orders points by
    // anchor and file line. Points numbered 1 are flipped here too.
    for (TMatrixDataPoint& p : Cycle->Points)
        if (p.Date1 > Date1) p.Inverted ^= 1;
}

void TMatrixDataPoint::ToggleStaticInversion() {
    StaticInversion ^= 1;
    Inverted ^= 1;
}

// The distance must be under 6 on both axes, so the target is a square reaching 5 pixels each way.
// A point not shown holds kNotShown, which is far from real pixel positions.
bool TMatrixDataPoint::IsHit(int x, int y) const { return std::abs(x - X) < 6 && std::abs(y - Y) < 6 && Id < 3; }

// ---- cycles ----

void TMatrixCycle::WriteAttributes(pugi::xml_node element) const {
    element.append_attribute("selected") = Selected ? "1" : "0";
    element.append_attribute("Color") = Color;
}

void TMatrixCycle::ReadAttributes(const pugi::xml_node& element) {
    Selected = ReadXmlBool(element, "selected", false) ? 1 : 0;
    Color = ReadXmlInt(element, "Color", 0);
}

void TTemplateCycle::WriteAttributes(pugi::xml_node element) const {
    TMatrixCycle::WriteAttributes(element);
    for (int i = 1; i <= 4; ++i) element.append_attribute(("Color" + std::to_string(i)).c_str()) = Colors[i];
}

void TTemplateCycle::ReadAttributes(const pugi::xml_node& element) {
    TMatrixCycle::ReadAttributes(element);
    // A missing colour attribute keeps the colour already held.
    for (int i = 1; i <= 4; ++i) Colors[i] = ReadXmlInt(element, ("Color" + std::to_string(i)).c_str(), Colors[i]);
}

bool TMatrixCycle::LoadTemplate(const std::string& path) {
    // Cleared before the read, so that FileName is set only after a full success; StampLoaded
    // relies on this to tell a good load from a failed one.
    FileName.clear();
    Clear();
    if (path.empty()) return false;
    try {
        ParseTemplateLines(MatrixFileLines(path));
        FileName = path;
        return true;
    } catch (const std::exception& e) {
        Clear();
        Log().LogWarning(std::string(kLoadError) + e.what());
        return false;
    }
}

void TMatrixCycle::LoadData(const std::string& path, const TMatrixCycle& anchors) {
    Clear();
    if (path.empty()) return;
    FileName.clear();
    try {
        LayoutData(MatrixFileLines(path), anchors);
        FileName = path;
    } catch (const std::exception& e) {
        Clear();
        Log().LogWarning(std::string(kLoadError) + e.what());
    }
}

void TMatrixCycle::ParseTemplateLines(const std::vector<std::string>& lines) {
    // The points are rebuilt from nothing, which makes pointers to the old ones invalid, such as
    // those HitTest returned.
    Clear();
    // The file's own date format; the program's settings stay as they are.
    const std::string format = lines.empty() ? std::string("M/d/yyyy") : Trim(lines[0]);
    // Starts at the second line because the first is the date format. An empty file passes the
    // default format but gives no points.
    for (size_t i = 1; i < lines.size() && Points.size() < kMaxMatrixPoints; ++i) {
        if (lines[i].find(';') != std::string::npos) continue;
        const std::vector<std::string> fields = SplitText(lines[i], ",");
        if (fields.size() < 2) continue;
        const std::optional<int32_t> id = ParseMatrixWholeNumber(fields[0]);
        if (!id) continue;
        TMatrixDataPoint p;
        try {
            p.Date1 = ParseTemplateDate(fields[1], format);
        } catch (const std::exception&) {
            // One unreadable date drops its own line; the rest of the template still loads.
            continue;
        }
        p.Id = *id;
        p.Phase = 0;
        p.Cycle = this;
        Points.push_back(p);
    }
}

// Works in two passes: the offsets are parsed once, then the whole set is repeated for each anchor
// numbered 1. The anchors are only read and their dates copied, so they may be destroyed
// afterwards.
void TMatrixCycle::LayoutData(const std::vector<std::string>& lines, const TMatrixCycle& anchors) {
    Clear();
    std::vector<TDataOffsetsPoint> offsets;
    for (const std::string& line : lines) {
        if (line.find(';') != std::string::npos) continue;
        const std::vector<std::string> fields = SplitText(line, ",");
        if (fields.size() < 2) continue;
        TDataOffsetsPoint o;
        // An unreadable point number does not drop the line; the point is kept with the number -1.
        o.Id = ParseMatrixWholeNumber(fields[0]).value_or(-1);
        const std::optional<int32_t> o1 = ParseMatrixWholeNumber(fields[1]);
        // A field that is absent counts as offset 0, while one that is present but no whole number
        // drops the whole line at the test below.
        const std::optional<int32_t> o2 = fields.size() > 2 ? ParseMatrixWholeNumber(fields[2]) : 0;
        const std::optional<int32_t> o3 = fields.size() > 3 ? ParseMatrixWholeNumber(fields[3]) : 0;
        if (!o1 || !o2 || !o3) continue;
        o.Offset1 = *o1;
        o.Offset2 = *o2;
        o.Offset3 = *o3;
        offsets.push_back(o);
    }
    // The phase alternates over the entire layout and does not restart at each anchor. With three
    // offsets and two anchors the points get 1,0,1 and then 0,1,0.
    uint8_t phase = 1;
    for (const TMatrixDataPoint& anchor : anchors.Points) {
        if (anchor.Id != 1) continue;
        for (const TDataOffsetsPoint& o : offsets) {
            if (Points.size() >= kMaxMatrixPoints) return;
            TMatrixDataPoint p;
            p.Id = o.Id;
            // For an anchor at day 45000, the line "2,10,-4,24" gives a point at 45010 with a
            // range from 44996 to 45024.
            p.Date1 = anchor.Date1 + o.Offset1;
            p.Date2 = anchor.Date1 + o.Offset2;
            p.Date3 = anchor.Date1 + o.Offset3;
            p.Phase = phase;
            p.Cycle = this;
            Points.push_back(p);
            phase ^= 1;
        }
    }
}

void TMatrixCycle::WriteXml(pugi::xml_node parent) const {
    pugi::xml_node element = parent.append_child(TagName());
    WriteAttributes(element);
    for (const TMatrixDataPoint& p : Points) {
        // Only the points where an inversion was made are written. Points that merely follow an
        // earlier one have Inverted set but neither flag, and ReadXml works them out again by
        // replaying the toggle.
        const char* name = p.Inversion ? "Inversion" : p.StaticInversion ? "StaticInversion" : nullptr;
        if (!name) continue;
        // Whole days, so a point whose date carries a time still matches.
        element.append_child(name).append_attribute("Date") = static_cast<long long>(std::floor(p.Date1));
    }
}

void TMatrixCycle::ReadXml(const pugi::xml_node& element) {
    ReadAttributes(element);
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        // Rounded down like the saved date, so both sides compare as whole days.
        const double day = std::floor(ReadXmlFloat(child, "Date", 0));
        // Any other element name is taken as a static inversion, the other kind WriteXml produces.
        const bool inversion = std::string_view(child.name()) == "Inversion";
        for (TMatrixDataPoint& p : Points) {
            if (std::floor(p.Date1) != day) continue;
            if (inversion) p.ToggleInversion();
            else p.ToggleStaticInversion();
        }
    }
}

// ---- the manager ----

TMatrixCycleManager::TMatrixCycleManager() {
    auto cycle4 = std::make_unique<TMatrixCycle4>();
    auto long_term = std::make_unique<TLongTermMatrixCycle>();
    auto mid_term = std::make_unique<TMidTermMatrixCycle>();
    auto lunar = std::make_unique<TTemplateCycle>();
    auto short_term = std::make_unique<TShortTermMatrixCycle>();
    // The typed pointers are taken before the moves below, which leave the local owners null. They
    // stay valid when the vector grows, because only the owning pointers move, not the cycles.
    Cycle4 = cycle4.get();
    LongTerm = long_term.get();
    MidTerm = mid_term.get();
    Template = lunar.get();
    ShortTerm = short_term.get();
    // This order is the index order of GetCycle, the search order of HitTest and the order of the
    // saved elements.
    Cycles.push_back(std::move(cycle4));
    Cycles.push_back(std::move(long_term));
    Cycles.push_back(std::move(mid_term));
    Cycles.push_back(std::move(lunar));
    Cycles.push_back(std::move(short_term));
}

void TMatrixCycleManager::LoadFiles(const std::string& template_name, const std::string& data_path) {
    const bool template_ok = IsPlainMatrixName(template_name);
    const bool market_ok = IsPlainMatrixName(data_path);
    // A refused name is not kept either, so it is not saved again.
    TemplateName = template_ok ? template_name : std::string();
    DataPath = market_ok ? data_path : std::string();
    if (!template_ok) Log().LogWarning("Matrix Cycles: the template name \"" + template_name + "\" is refused");
    if (!market_ok) Log().LogWarning("Matrix Cycles: the market name \"" + data_path + "\" is refused");
    if (GetMatrixCyclesFolder().empty()) return;
    const std::string templates = MatrixTemplatesFolder();

    if (template_ok && !template_name.empty()) {
        const TMatrixFile file = LocateMatrixFile(templates, template_name);
        // An unchanged template is not read again, so its points and the inversions on them
        // survive a repeated call.
        if (!file.LoadedIn(*Template) && file.exists) {
            Template->LoadTemplate(templates + template_name);
            file.StampLoaded(*Template);
        }
    }
    // The template was handled first, so a refused market name does not stop a good template from
    // loading.
    if (!market_ok) return;

    struct TMarketFile {
        TMatrixCycle* cycle;
        const char* file;
        const char* anchors;
    };
    // Each market file is laid out on its own anchor template: Cycle4.mc on MT4 down to Cycle1.mc
    // on MT1. The list pairs them, so a new cycle needs both names.
    const TMarketFile files[] = {{Cycle4, "Cycle4.mc", "MT4"},
                                 {LongTerm, "Cycle3.mc", "MT3"},
                                 {MidTerm, "Cycle2.mc", "MT2"},
                                 {ShortTerm, "Cycle1.mc", "MT1"}};
    std::string market = MatrixMarketsFolder() + data_path + "/";
    if (!data_path.empty())
        if (auto found = platform::FindPathNoCase(MatrixMarketsFolder() + data_path)) market = found->string() + "/";
    for (const TMarketFile& f : files) {
        const TMatrixFile file = LocateMatrixFile(market, f.file);
        if (data_path.empty() || file.LoadedIn(*f.cycle)) {
            if (data_path.empty()) f.cycle->Clear();
            continue;
        }
        if (!file.exists) {
            f.cycle->Clear();
            continue;
        }
        // A temporary holder, read only when a market file needs laying out; the chart's own
        // Template cycle is not touched.
        TTemplateCycle anchors;
        if (!anchors.LoadTemplate(templates + f.anchors)) continue;
        f.cycle->LoadData(market + f.file, anchors);
        file.StampLoaded(*f.cycle);
    }
}

void TMatrixCycleManager::SetTemplateCycle(bool selected, int32_t color1, int32_t color2, int32_t color3,
                                           int32_t color4) {
    Template->Selected = selected ? 1 : 0;
    // Slot 0 is carried over, since the colours are numbered 1 to 4 and ColorOf does not read it.
    Template->Colors = {Template->Colors[0], color1, color2, color3, color4};
}

void TMatrixCycleManager::SetShortTerm(bool selected, int32_t color) {
    ShortTerm->Selected = selected ? 1 : 0;
    ShortTerm->Color = color;
}

void TMatrixCycleManager::SetMidTerm(bool selected, int32_t color) {
    MidTerm->Selected = selected ? 1 : 0;
    MidTerm->Color = color;
}

void TMatrixCycleManager::SetLongTerm(bool selected, int32_t color) {
    LongTerm->Selected = selected ? 1 : 0;
    LongTerm->Color = color;
}

void TMatrixCycleManager::SetCycle4(bool selected, int32_t color) {
    Cycle4->Selected = selected ? 1 : 0;
    Cycle4->Color = color;
}

TMatrixCycle* TMatrixCycleManager::GetCycle(int index) const {
    return index >= 0 && index < CycleCount() ? Cycles[index].get() : nullptr;
}

// When labels overlap, the earlier cycle in the list wins, so Cycle 4 comes before the long-term
// one. The template is passed over because its CanHit is false. The pointer leads into the cycle's
// Points and is good only until they are cleared or laid out again.
TMatrixDataPoint* TMatrixCycleManager::HitTest(int x, int y) const {
    for (const auto& cycle : Cycles) {
        if (!cycle->Selected || !cycle->CanHit()) continue;
        for (TMatrixDataPoint& p : cycle->Points)
            if (p.IsHit(x, y)) return &p;
    }
    return nullptr;
}

void TMatrixCycleManager::ResetInversions() {
    for (const auto& cycle : Cycles)
        for (TMatrixDataPoint& p : cycle->Points) {
            p.Inverted = 0;
            p.Inversion = 0;
        }
}

int TMatrixCycleManager::BandsHeight() const {
    // With Cycle 4 and the long-term cycle selected the result is 3 + 21 + 21 = 45. The short-term
    // and template cycles add 0.
    int h = 3;
    for (const auto& cycle : Cycles)
        if (cycle->Selected) h += cycle->BandHeight();
    return h;
}

void TMatrixCycleManager::WriteXml(pugi::xml_node parent) const {
    pugi::xml_node element = parent.append_child("MatrixCycles");
    element.append_attribute("dataPath") = DataPath.c_str();
    element.append_attribute("template") = TemplateName.c_str();
    // Cycles that are not selected are written too, so their colours and inversions are kept.
    for (const auto& cycle : Cycles) cycle->WriteXml(element);
}

void TMatrixCycleManager::ReadXml(const pugi::xml_node& element) {
    if (!element) return;
    // The files come first because the child elements below match inversions against points by
    // date; on empty cycles they would find nothing to flip.
    LoadFiles(ReadXmlString(element, "template", ""), ReadXmlString(element, "dataPath", ""));
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        for (const auto& cycle : Cycles)
            if (std::string_view(child.name()) == cycle->TagName()) cycle->ReadXml(child);
    }
}
