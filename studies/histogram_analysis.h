// histogram_analysis.h — a projection report's histogram in a time-study
// pane: one vertical line per dated score, titled with the report type's
// code and the histogram's name. It is made for a stored histogram (by its
// number, from "HISTGRMS.cds" and "HSTSCORS.cds" of the data folder), for
// the scores a report has just computed, or from a workspace element; the
// report updates it in place when it runs again.
//
// Score dates are held as doubles: a single float keeps only about 1/256 of
// a day at today's day numbers, which would put intraday scores on the
// wrong bar. The tables are unchanged.
#pragma once
#include "studies/ti_analysis.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct TBarDateAndScore {
    double Date = 0;  // days since 30 December 1899
    int32_t Score = 0;
    bool operator==(const TBarDateAndScore&) const = default;
};

// A report's result grid as text: row 0 is the header; from row 1 on, the
// date and time of a score in column 1 and the score in column 2.
using THistogramGrid = std::vector<std::vector<std::string>>;

// A date and time written in the short date format of the user (or
// year-month-day, or with the month's name), with an optional time
// "h:mm[:ss]" and "AM"/"PM"; false when the text is no date.
bool ReadGridDateTime(const std::string& text, double& date);

class THistogramVector {
public:
    // The scores of a stored histogram in the order of its rows; empty (and
    // logged at debug level) when the tables cannot be read.
    static THistogramVector CreateFromDatabase(const std::filesystem::path& db_folder, int32_t number);
    // The scores of a result grid, up to the first cell that is no date.
    static THistogramVector CreateFromDataGrid(const THistogramGrid& grid);

    void Add(const TBarDateAndScore& e) { entries_.push_back(e); }
    void FreeListContents() { entries_.clear(); }
    // The highest score; 0 for an empty vector.
    int32_t MaxValue() const;
    const std::vector<TBarDateAndScore>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }

private:
    std::vector<TBarDateAndScore> entries_;
};

// The code of a projection report type: 0 "DTP", 1 "FTB", 2 "CTP", else empty.
std::string HistogramReportTypeCode(int report_type);

class THistogramAnalysis : public TTITimeStudyAnalysis {
public:
    static constexpr const char* kTag = "histogram";

    // A stored histogram: its name, report type and scores from the tables
    // of `db_folder`. A missing histogram gives an empty name and no scores.
    THistogramAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const std::filesystem::path& db_folder,
                       int32_t number);
    // The histogram a report has just computed, titled with the type's code alone.
    static std::unique_ptr<THistogramAnalysis> CreateFromDataGrid(TChartView* view, TTimeStudyPaneLink* pane,
                                                                  const THistogramGrid& grid, int report_type,
                                                                  int32_t number);
    static std::unique_ptr<THistogramAnalysis> CreateFromScores(TChartView* view, TTimeStudyPaneLink* pane,
                                                                THistogramVector scores, int report_type,
                                                                int32_t number);
    // A workspace element: "histogramNumber" (default -1) read first.
    static std::unique_ptr<THistogramAnalysis> CreateForXml(TChartView* view, const pugi::xml_node& element,
                                                            TTimeStudyPaneLink* pane,
                                                            const std::filesystem::path& db_folder);

    std::string GetAnalysisTag() const override { return kTag; }
    bool IsValid() const override { return number_ >= 0; }
    void WriteElementAttributes(pugi::xml_node element) override;
    void ReadElementAttributes(const pugi::xml_node& element) override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;

    void SetHistogramName(const std::string& name);
    bool IsHistogramNumber(int32_t number) const { return number_ == number; }
    // New scores from a grid; the number too unless it is -1. Invalidates the pane.
    void UpdateFromDataGrid(const THistogramGrid& grid, int32_t number);
    void UpdateScores(THistogramVector scores, int32_t number);
    // Reads the histogram's name and report type; false (logged) without such a row.
    static bool GetNameAndReportType(const std::filesystem::path& db_folder, int32_t number, std::string& name,
                                     int& report_type);

    int32_t HistogramNumber() const { return number_; }
    const std::string& Title() const { return title_; }
    int ReportType() const { return report_type_; }
    const THistogramVector& Vector() const { return vector_; }

private:
    THistogramAnalysis(TChartView* view, TTimeStudyPaneLink* pane, int report_type, int32_t number);

    THistogramVector vector_;
    int32_t number_ = -1;
    std::string title_;
    uint8_t report_type_ = 0;
};
