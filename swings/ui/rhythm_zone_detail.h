// rhythm_zone_detail.h — the rhythm-zone reports in figures: "Price Rhythm
// Zone Detail" and "Time Rhythm Zone Detail" show each candidate list's
// count and its MIN, LWR, MED, UPR and MAX with the zones' overlap; their
// "More Detail..." opens the swing grid, which lists every candidate of one
// list with its two pivot dates and its target or length, strikes through
// the cut ones, re-sorts time candidates and prints. A list without
// candidates shows empty cells. Each window is modal and freed by its opener.
// The detail windows open maximized and, restored, show all they hold beside
// the main window; the swing grid opens centred on the screen, every column whole.
#pragma once
#include "tools/string_table.h"

#include <QDialog>
#include <QStyledItemDelegate>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QPrinter;
class QPushButton;
class QTableWidget;
class TPRZReport;
class TTRZReport;
class TRZStatList;

class TfrmZoneDetail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZoneDetail(QWidget* parent = nullptr);
    void ShowReport(TPRZReport& report);
    TPRZReport* Report = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTableWidget* grid_;
    QLabel* swing_file_;
    QLabel* swings_used_;
    QLabel* project_from_;
    QLabel* overlap_;
};

class TTimeRhythmZoneDetailForm : public QDialog {
    Q_OBJECT
public:
    explicit TTimeRhythmZoneDetailForm(QWidget* parent = nullptr);
    // The calendar-day flag is kept, not used: the report knows its mode.
    void SetReport(TTRZReport& report, bool calendar_days);
    TTRZReport* Report = nullptr;
    bool CalendarDays = false;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    QTableWidget* grid_;
    QLabel* swing_file_;
    QLabel* swings_used_;
    QLabel* project_from_;
    QLabel* alternate_from_;
    QLabel* days_from_;
    QLabel* days_from_hl_;
    QLabel* overlap_;
};

// Draws a dotted silver line across the cells of the rows whose candidate was cut.
class TStrikeOutDelegate : public QStyledItemDelegate {
public:
    TStrikeOutDelegate(QObject* parent, std::function<bool(int row)> struck)
        : QStyledItemDelegate(parent), struck_(std::move(struck)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<bool(int row)> struck_;
};

// One text of the swing grid's printout, in printer pixels: a label ending
// at x (right-aligned) or a text starting there, on the page's line at y.
struct TZoneGridPrintText {
    int page = 0;
    int x = 0;
    int y = 0;
    std::string text;
    bool bold = false;
    bool right_aligned = false;
};
// The printout laid out for a page `page_height` pixels high: the header
// lines (bold label ending at 1.5 in, its value after it) from half an inch
// down, one line in six of an inch, an empty line, then the table's rows
// (the title row bold) with their three cells at 0.5, 2 and 3.5 in; rows
// that do not fit go on a next page from the same top.
std::vector<TZoneGridPrintText> LayoutZoneGridPrint(const std::vector<std::pair<std::string, std::string>>& header,
                                                    const TStringTable& table, int dpi_x, int dpi_y,
                                                    int page_height);

class TfrmZoneGrid : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZoneGrid(QWidget* parent = nullptr);
    void ShowAlternates(TPRZReport& report, const QString& project_from_text);
    void ShowRetracements(TPRZReport& report, const QString& project_from_text);
    void ShowTimeSwings(TTRZReport& report, bool retracements, const QString& project_from_text);
    void FillPriceRows();
    void FillTimeRows();
    // The grid as the printer prints it: the header row then the rows.
    TStringTable AsTable() const;
    // The printout's header lines: chart, swing file, project-from, swings used and type.
    std::vector<std::pair<std::string, std::string>> PrintHeaderLines() const;
    // The list onto the printer's pages; the number of pages (0 when it could not start).
    int PrintTo(QPrinter& printer) const;

    TPRZReport* PriceReport = nullptr;
    TTRZReport* TimeReport = nullptr;
    TRZStatList* List = nullptr;
    bool PriceMode = false;
    bool ShowPercent = false;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowPriceList(TPRZReport& report, bool alternates, const QString& project_from_text);
    void Print();
    QTableWidget* grid_;
    QLabel* chart_name_;
    QLabel* swing_file_;
    QLabel* swings_used_;
    QLabel* swing_type_;
    QLabel* project_from_;
    QPushButton* sort_date_;
    QPushButton* sort_time_;
};
