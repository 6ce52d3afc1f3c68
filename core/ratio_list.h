// ratio_list.h — ratio sets of the drawing tools: the rows of one section of
// QvDesk.Ini with one colour and width per line, and the section's switches.
// The loaders are the static Create* functions; each opens the file, reads its
// section and closes it again. Missing keys give the set's defaults. A row
// whose text is damaged takes that row's default and is noted in the log, so
// one bad row never makes a tool unusable. Savers write only the "R"+N keys of
// the rows: "Color"+N and "Width"+N belong to the tool dialogs' ratio panels.
#pragma once
#include "core/int_range.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The box sizes the square dialog allows ("Price", "Time", "PricePerTick");
// what the square's options read is held to them.
inline constexpr TIntRange kSquareSizeRange{0, 9999};

// One ratio row: its key ("R1", "R2", ...), the ratio, whether the tool
// draws it, and its line width and Windows colour integer.
class TRatio {
public:
    TRatio(std::string key, int32_t color, int32_t width);
    virtual ~TRatio() = default;

    // Reads a row text: enabled when the first character is "1"; the ratio
    // from the third character on (at most 10 characters), "." or "," as
    // decimal separator. Throws EConvertError when the ratio is not a number
    // (or not a single-precision one); the row is then left unchanged.
    virtual void ReadText(std::string_view text);

    std::string Key;  // at most 31 characters
    float Ratio = 0;
    bool Enabled = false;
    int32_t Width = 1;
    int32_t Color = 0;
};

// A Gann row: the text holds a pair "A" x "B" after the comma ("1,1x2") and
// the ratio is A / B. A pair that cannot be read, or B = 0, gives ratio 1;
// it never throws.
class TGannRatio : public TRatio {
public:
    using TRatio::TRatio;
    void ReadText(std::string_view text) override;
};

// The square's Define1x1 value that takes the 1x1 from the square's own
// Price and Time ("specified"). It is the word existing settings files hold,
// abbreviated as they write it, so it is kept to the letter.
inline constexpr const char* kDefineByPriceTimeValue = "Spec";

class TRatioList {
public:
    TRatioList() = default;  // empty: the base of the option records
    virtual ~TRatioList() = default;
    TRatioList(TRatioList&&) = default;
    TRatioList& operator=(TRatioList&&) = default;

    // ---- loaders ----
    // `rows` rows of a named section with the built-in ratio defaults.
    static TRatioList CreateFromSection(const std::string& section, int rows);
    // [FibTimeAutoHHLLRatios], [FibTimeAutoRETRatios], [FibTimeAutoAPPRatios].
    static TRatioList CreateFibTimeAutoHHLL();
    static TRatioList CreateFibTimeAutoRET();
    static TRatioList CreateFibTimeAutoAPP();
    // 18 rows with the internal-ratio switches; remembers the section.
    static TRatioList CreateInternalSet(const std::string& section);
    // 18 rows with the long-line switches; remembers the section.
    static TRatioList CreateLongLineSet(const std::string& section);
    static TRatioList CreateCT2();
    // 16 projection rows (0.382 ...) or (0.236 ...) and the projection keys.
    static TRatioList CreateProjectionSet(const std::string& section);
    static TRatioList CreateProjectionSet236(const std::string& section);
    static TRatioList CreateGannOptions();
    static TRatioList CreateSquareOptions();
    static TRatioList CreatePricePctRatios();
    static TRatioList CreateRetAngleRatios();

    // ---- savers ----
    void SaveProjectionSettings(const std::string& section) const;
    void SaveProjectionSettingsAs(const std::string& section) const;
    void SaveAutoFibPriceApp() const;
    void SaveAutoFibPriceRet() const;
    void SaveFibPriceExp() const;
    void SaveWithRows(const std::string& section) const;
    // The two below write to the section the set was loaded from; a set
    // without one throws std::logic_error rather than write nowhere.
    void SaveInternalSet() const;
    void SaveLongLineSet() const;
    void SaveGannOptions() const;
    void SaveSquareOptions() const;
    void SavePricePctRatios() const;
    void SaveRetAngleRatios() const;

    // ---- the rows, in file order ----
    int Count() const { return static_cast<int>(rows_.size()); }
    // 0-based position; throws std::out_of_range outside 0..Count()-1.
    TRatio& Row(int index);
    const TRatio& Row(int index) const;
    // Position of the row with this key (without regard to case), or -1.
    int IndexOf(std::string_view key) const;
    TRatio* Find(std::string_view key);
    const TRatio* Find(std::string_view key) const;
    void Add(std::unique_ptr<TRatio> row);
    void Clear() { rows_.clear(); }

    // ---- the section's switches (each named after its key) ----
    std::string SectionName;  // named sets only
    bool ShowLabels = false;
    bool UseInternal = false;
    bool UseLongLines = false;
    bool UsePercent = false;   // Option = "Percent"
    bool UseCloses = false;    // Prices = "Close"; RetAngleRatios: "Use Closes"
    std::string CurrentSet;    // at most 31 characters
    bool ShowReferenceLines = false;
    bool ShowAllProjections = false;
    int32_t LineColor = 0;
    bool DrawUp = false;       // Gann DrawDir = "Up"
    bool UseTics = false;      // Gann Define1x1 = "UseTics"; square Units = "Tics"
    bool Extend = false;
    int32_t TicsPerBar = 0;
    bool DefineByPriceTime = false;    // square Define1x1 = kDefineByPriceTimeValue: 1x1 from Price and Time
    bool DefineByPricePerBar = false;  // square Define1x1 = "PricePerBar"
    int32_t Price = 0;
    int32_t Time = 0;
    int32_t PricePerTick = 0;
    bool DirectionUp = false;  // square DrawDirection = "Up"
    bool Reflect = false;
    bool Repeat = false;
    bool DrawBorder = false;
    bool BoxOnly = false;
    bool Snap = false;
    int32_t BoxColor = 0;
    bool Automatic = false;

private:
    std::vector<std::unique_ptr<TRatio>> rows_;
};
