// matrix_cycles.h — a chart pane's matrix cycles: the dated points of a
// market's four cycle files laid out from the anchors of their templates,
// the template itself, the user's inversions of points between the top and
// the bottom band, the hit test of the numbered labels and the
// "MatrixCycles" element saved with the chart. Files live under the
// installation's "MatrixCycles" folder and are found without regard to
// case; the upper-cased path is only the key that says a file is loaded.
// Names that come from a workspace or the user (the market folder, the
// template) must be plain names: anything that could reach outside the
// matrix-cycles folder is refused with a warning and nothing is read.
// Painting is in tools/ui/matrix_cycles_painter.h.
#pragma once
#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TMatrixCycle;

// One line of a market file: the point number and its day offsets.
struct TDataOffsetsPoint {
    int32_t Id = 0;
    int32_t Offset1 = 0;
    int32_t Offset2 = 0;
    int32_t Offset3 = 0;
};

// One dated point of a cycle.
struct TMatrixDataPoint {
    // Where the last paint put its number label (the hit-test centre), or
    // kNotShown when that paint did not show the point.
    static constexpr int32_t kNotShown = -1000000;
    int32_t X = kNotShown, Y = kNotShown;
    uint8_t Phase = 0;              // 1 top band, 0 bottom band, as laid out
    uint8_t Inverted = 0;           // shown in the other band
    uint8_t Inversion = 0;          // the user inverted here (and every later point)
    uint8_t StaticInversion = 0;    // the user inverted this point alone
    double Date1 = 0, Date2 = 0, Date3 = 0;  // the date and the two ends of its range
    int32_t Id = 0;                 // its number (template points: the colour index 1 to 4)
    TMatrixCycle* Cycle = nullptr;  // the owner

    // Id 1 flips itself only; any other point flips itself and every later
    // point of its cycle.
    void ToggleInversion();
    void ToggleStaticInversion();
    // Within 6 pixels of the label centre, and numbered below 3.
    bool IsHit(int x, int y) const;
    bool InTopBand() const { return ((Phase ^ Inverted) & 1) != 0; }
};

class TMatrixCycle {
public:
    virtual ~TMatrixCycle() = default;
    TMatrixCycle(const TMatrixCycle&) = delete;
    TMatrixCycle& operator=(const TMatrixCycle&) = delete;

    virtual const char* TagName() const = 0;
    // Pixels the cycle's band takes at the pane's top and bottom.
    virtual int BandHeight() const = 0;
    // Whether its points can be clicked for inversion.
    virtual bool CanHit() const { return false; }
    // "selected" and "Color" (the template adds its four colours).
    virtual void WriteAttributes(pugi::xml_node element) const;
    virtual void ReadAttributes(const pugi::xml_node& element);

    // A template file: its first line the date format, then "id,date"
    // lines. False (logged) when it cannot be read; then the cycle is empty.
    bool LoadTemplate(const std::string& path);
    // A market file laid out from the anchors (id 1) of `anchors`.
    void LoadData(const std::string& path, const TMatrixCycle& anchors);
    void Clear() { Points.clear(); }
    // The same from a file's lines (no file name is set).
    void ParseTemplateLines(const std::vector<std::string>& lines);
    void LayoutData(const std::vector<std::string>& lines, const TMatrixCycle& anchors);

    // The cycle's element with its inversions under `parent`.
    void WriteXml(pugi::xml_node parent) const;
    // Attributes, then each child element's inversion matched by whole day.
    void ReadXml(const pugi::xml_node& element);

    std::vector<TMatrixDataPoint> Points;
    int32_t Color = 0;              // 0x00BBGGRR
    uint8_t Selected = 0;
    std::string FileName;           // upper-case path of the loaded file; empty when none
    // Time stamp and size the file had when it was read: a file edited since
    // is read again though its name is the same.
    std::filesystem::file_time_type FileTime{};
    std::uintmax_t FileSize = 0;

protected:
    explicit TMatrixCycle(int32_t color) : Color(color) {}
};

class TMatrixCycle4 : public TMatrixCycle {
public:
    TMatrixCycle4() : TMatrixCycle(0x800080) {}
    const char* TagName() const override { return "cycle4"; }
    int BandHeight() const override { return 21; }
    bool CanHit() const override { return true; }
};

class TLongTermMatrixCycle : public TMatrixCycle {
public:
    TLongTermMatrixCycle() : TMatrixCycle(0) {}
    const char* TagName() const override { return "longTerm"; }
    int BandHeight() const override { return 21; }
    bool CanHit() const override { return true; }
};

class TMidTermMatrixCycle : public TMatrixCycle {
public:
    TMidTermMatrixCycle() : TMatrixCycle(0x0000FF) {}
    const char* TagName() const override { return "midTerm"; }
    int BandHeight() const override { return 21; }
    bool CanHit() const override { return true; }
};

class TShortTermMatrixCycle : public TMatrixCycle {
public:
    TShortTermMatrixCycle() : TMatrixCycle(0xFF0000) {}
    const char* TagName() const override { return "shortTerm"; }
    int BandHeight() const override { return 0; }
    bool CanHit() const override { return true; }
};

class TTemplateCycle : public TMatrixCycle {
public:
    TTemplateCycle() : TMatrixCycle(0) {}
    const char* TagName() const override { return "lunar"; }
    int BandHeight() const override { return 0; }
    void WriteAttributes(pugi::xml_node element) const override;
    void ReadAttributes(const pugi::xml_node& element) override;
    // The colour of a point id: Colors[1..4]; other ids take the first.
    int32_t ColorOf(int32_t id) const { return id >= 1 && id <= 4 ? Colors[id] : Colors[1]; }
    std::array<int32_t, 5> Colors{0, 0x0000FF, 0xFF0000, 0x00FFFF, 0x008000};
};

class TMatrixCycleManager {
public:
    TMatrixCycleManager();

    // Reads the template and the market's four files that are not loaded
    // yet (names must be plain; see IsPlainMatrixName).
    void LoadFiles(const std::string& template_name, const std::string& data_path);
    void SetTemplateCycle(bool selected, int32_t color1, int32_t color2, int32_t color3, int32_t color4);
    void SetShortTerm(bool selected, int32_t color);
    void SetMidTerm(bool selected, int32_t color);
    void SetLongTerm(bool selected, int32_t color);
    void SetCycle4(bool selected, int32_t color);
    // The cycle at an index of the list (Cycle 4, long, mid, template, short); nullptr when none.
    TMatrixCycle* GetCycle(int index) const;
    int CycleCount() const { return static_cast<int>(Cycles.size()); }
    // The first point at the pixel among the selected cycles that can be hit.
    TMatrixDataPoint* HitTest(int x, int y) const;
    // Every point shown in its laid-out band; static inversions stay recorded.
    void ResetInversions();
    // Pixels of the bands of the selected cycles, plus the 3 always kept.
    int BandsHeight() const;

    void WriteXml(pugi::xml_node parent) const;
    void ReadXml(const pugi::xml_node& element);

    std::string DataPath;
    std::string TemplateName;
    std::vector<std::unique_ptr<TMatrixCycle>> Cycles;
    TTemplateCycle* Template = nullptr;
    TShortTermMatrixCycle* ShortTerm = nullptr;
    TMidTermMatrixCycle* MidTerm = nullptr;
    TLongTermMatrixCycle* LongTerm = nullptr;
    TMatrixCycle4* Cycle4 = nullptr;
};

// A name that stays inside its folder: no path separator, not "." or "..".
// The empty name is plain (it means none).
bool IsPlainMatrixName(std::string_view name);

// A file's text as lines, without their line ends.
std::vector<std::string> SplitMatrixLines(std::string_view text);

// A whole number as the files write it (spaces around allowed); none otherwise.
std::optional<int32_t> ParseMatrixWholeNumber(std::string_view text);

// The template and market folders of the matrix-cycles folder, found
// without regard to case (named as here when missing).
std::string MatrixTemplatesFolder();
std::string MatrixMarketsFolder();

// Most points a cycle makes from one file; a larger layout stops there.
inline constexpr size_t kMaxMatrixPoints = 100000;
