// portfolio_rec.cpp — see portfolio_rec.h.
#include "portfolio/portfolio_rec.h"

#include "core/histogram_tables.h"
#include "core/message_dialogs.h"
#include "core/swings_rec.h"

namespace fs = std::filesystem;

// Reads and writes portfolio rows and gathers the charts that carry a portfolio's number. Charts
// are tied to a portfolio only by their PortfolioNo column, so a delete has to walk them itself. A
// confirmed delete goes from the question through a fresh Load to TPortfolioRec::Delete, which
// opens the tables, starts the transaction and leaves the row work to DeletePortfolioRows. That
// function commits nothing; the commit belongs to its caller.
TPortfolioRec TPortfolioRec::CreateByKey(const fs::path& dbFolder, int32_t number) {
    TPortfolioRec r;
    r.LoadByKey(dbFolder, number, "Portfols.cds");
    return r;
}

void TPortfolioRec::ReadFields(const TStatement& row) {
    key_ = row.Key("PortfolioNo");
    SetName(row.Text("Name"));
}

void TPortfolioRec::WriteFields(TFieldList& fields) const { fields.Add("Name", name_); }

void TPortfolioRec::Insert(const fs::path& dbFolder) { InsertKeyed(dbFolder, "Portfols"); }

void TPortfolioRec::Update(const fs::path& dbFolder) { UpdateKeyed(dbFolder, "Portfols"); }

std::unique_ptr<TTableDb> OpenPortfolioTables(const fs::path& dbFolder) {
    // make_unique cannot deduce a type from a bare braced list, so the initializer_list is spelled
    // out.
    return std::make_unique<TTableDb>(dbFolder, std::initializer_list<std::string_view>{
                                                    "Charts", "Swings", "Pivots", "HISTGRMS", "HSTSCORS", "CPPLines",
                                                    "Portfols"});
}

void TPortfolioRec::Delete(const fs::path& dbFolder) {
    const auto db = OpenPortfolioTables(dbFolder);
    // Declared after db, so it is destroyed first, while its connection still exists. An exception
    // from the row work skips Commit.
    TTableTransaction tx(*db, TTableTransaction::Write);
    DeletePortfolioRows(*db, key_);
    tx.Commit();
}

TChartRecList TPortfolioRec::GetCharts(const fs::path& dbFolder, int32_t number) {
    TTableDb db(dbFolder, {"Charts"});
    const TTableRef& t = db.Table("Charts");
    TStatement st =
        db.Prepare(t, "SELECT * FROM " + t.Q() + " WHERE " + t.Col("PortfolioNo") + " = ?1 ORDER BY rowid");
    st.Bind(1, number);
    TChartRecList charts;
    while (st.Step()) charts.push_back(std::make_unique<TChartRec>(TChartRec::CreateFromDataSet(st)));
    return charts;
}

int DeletePortfolioRows(const TTableDb& db, int32_t number) {
    const TTableRef& charts = db.Table("Charts");
    db.CheckNoNullKey(charts, "ChartNo");
    // The numbers are collected first and the query ends with its block, so no open SELECT reads
    // Charts while its rows are being deleted.
    std::vector<int32_t> numbers;
    {
        TStatement st = db.Prepare(charts, "SELECT " + charts.Col("ChartNo") + " AS ChartNo FROM " + charts.Q() +
                                               " WHERE " + charts.Col("PortfolioNo") + " = ?1 ORDER BY rowid");
        st.Bind(1, number);
        while (st.Step()) numbers.push_back(st.Key("ChartNo"));
    }
    // Last to first, as the list is kept; every histogram of a chart goes,
    // not only the first one found, so no histogram outlives its chart.
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        DeleteChartSwingSets(db, *it);
        DeleteChartHistograms(db, *it);
        db.DeleteRows(charts, "ChartNo", *it);
    }
    // Also reached when the portfolio has no charts; the result is then 0.
    db.DeleteRows(db.Table("Portfols"), "PortfolioNo", number);
    return static_cast<int>(numbers.size());
}

void TPortFolio::Load(const fs::path& dbFolder, int32_t number) {
    // Read first, so an absent number raises before either member has changed.
    rec_ = TPortfolioRec::CreateByKey(dbFolder, number);
    charts_ = TPortfolioRec::GetCharts(dbFolder, number);
}

bool TQVPortfolio::DeleteWithConfirmation(const fs::path& dbFolder, IPleaseWait* wait) {
    if (GetNumber() <= 0) {
        ShowMessageBox("No portfolio is selected");
        return false;
    }
    const std::string question = "Do you want to delete the portfolio \"" + GetName() +
                                 "\"\n\rand all of its work spaces, swing files, etc. ?";
    if (ShowMessageDialog(question, TMsgDlgType::mtConfirmation, kBtnYes | kBtnNo) != kMrYes) return false;
    // Copied because Load replaces rec_, the record GetNumber reads from.
    const int32_t number = GetNumber();
    Load(dbFolder, number);
    // Closes the box on return and also when Show or Delete throws. It is set up after Load, so a
    // failing Load never touches the box.
    struct TWaitScope {
        IPleaseWait* w;
        ~TWaitScope() {
            if (w) w->Close();
        }
    } scope{wait};
    if (wait) wait->Show("Deleting all charts in your portfolio.\n\rThis may take a few minutes for large portfolios.");
    rec_.Delete(dbFolder);
    FreeCharts();
    return true;
}
