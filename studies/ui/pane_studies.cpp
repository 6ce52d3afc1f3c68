// pane_studies.cpp — see pane_studies.h.
#include "studies/ui/pane_studies.h"

#include "chart/ui/chart_box.h"
#include "core/chart.h"
#include "shell/base/study_services.h"
#include "studies/study_table.h"
#include "studies/ui/opt_form.h"

namespace pane_studies {

constexpr int kFormulaStudyTag = 36;

class TPaneStudy : public IStudy {
public:
    TPaneStudy(int tag, std::unique_ptr<TQVIniFile> store, std::unique_ptr<TStudy> study)
        : tag_(tag), store_(std::move(store)), study_(std::move(study)) {}

    bool HasOptionForm() const override { return study_->OptionFormClass != nullptr; }
    bool IsFormulaStudy() const override { return tag_ == kFormulaStudyTag; }
    bool EditOptionsIfAny(QWidget* owner) override { return study_->EditOptionsIfAny(owner); }

    // Without a chart it returns early, leaving the pane's earlier hits and steps as they were.
    void Recompute(TQvChartBox& pane) override {
        const TChart* chart = pane.GetChart();
        if (!chart) return;
        // Each scan fills a fresh set that replaces the pane's old one whole, so hits from an
        // earlier scan cannot linger.
        auto hits = std::make_unique<THits>();
        study_->Scan(*chart, 1, chart->LastBarIndex(), *hits);
        pane.SetStudyHits(std::move(hits));
        // A day study follows the swings, which new bars recompute and the
        // user loads, clears, edits and rebuilds; the steps ask the pane for
        // its study when they run, so they never outlive it.
        auto rescan = [&pane] {
            // The cast gives null when the pane has no study or one of another class, and the step
            // then does nothing.
            auto* current = dynamic_cast<TPaneStudy*>(PaneStudy(pane));
            if (current && current->FollowsSwings()) current->Recompute(pane);
        };
        pane.SetBarsUpdatedStep(TBarsUpdatedStep::kDayStudy, rescan);
        pane.SetSwingsChangedStep(TSwingsChangedStep::kDayStudy, rescan);
    }
    // Read each time a step runs; a study that needs no swings keeps its hits when bars or swings
    // change.
    bool FollowsSwings() const { return study_->NeedsSwings; }

private:
    int tag_;
    // Declared before study_ so that it is destroyed after it: the study was created with a raw
    // pointer to this store.
    std::unique_ptr<TQVIniFile> store_;
    std::unique_ptr<TStudy> study_;
};

}  // namespace pane_studies

std::unique_ptr<IStudy> MakePaneStudy(int tag, const TQVIniFile* store) {
    // The study gets its own store object on the same section and file, so it does not depend on
    // how long the caller's lives. Moving the unique_ptr later leaves the object's address
    // unchanged.
    auto own = store ? std::make_unique<TQVIniFile>(store->Section(), store->FileName()) : nullptr;
    std::unique_ptr<TStudy> study = CreateStudy(tag, own.get());
    if (!study) return nullptr;
    return std::make_unique<pane_studies::TPaneStudy>(tag, std::move(own), std::move(study));
}

void InstallPaneStudies() {
    InstallOptFormRunner();
    TStudyServices& services = StudyServices();
    services.make_study = [](int tag, TQVIniFile* store) { return MakePaneStudy(tag, store); };
    services.erase_hits = [](TQvChartBox& pane) {
        pane.SetStudyHits(nullptr);
        // The steps must go along with the hits, or the next bar or swing change could scan again
        // and bring the hits back.
        pane.SetBarsUpdatedStep(TBarsUpdatedStep::kDayStudy, nullptr);
        pane.SetSwingsChangedStep(TSwingsChangedStep::kDayStudy, nullptr);
    };
}
