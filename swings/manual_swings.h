// manual_swings.h — the swings of a chart the user builds from chosen
// parameters, edits pivot by pivot and keeps as named swing files. At most
// two sets: the primary in degree 1 and the reference in degree 2, each
// loaded from a swing file (and extended at once over the newer bars) or
// built from parameters and not yet saved.
#pragma once
#include "swings/swings.h"
#include "swings/swings_manager.h"

#include <memory>
#include <string>

class TManualSwings;

// How a manual manager asks the user for the update parameters an older
// swing file lacks before it is saved. The form that answers is shown
// without being modal; the implementation waits until the user is done.
class TSwingUpdatePrompt {
public:
  virtual ~TSwingUpdatePrompt() = default;
  // The proposed values in, the entered ones out; false on Cancel. The
  // manager asking may be freed while the answer is awaited (its chart
  // window closed): the prompt then answers false, and the manager's own
  // code touches nothing of itself after a false answer.
  virtual bool AskUpdateParams(TManualSwings &asker, int32_t &min_bars,
                               double &percent) = 0;
};
// The prompt in use (nullptr: none, and the question answers Cancel); the
// caller keeps ownership.
TSwingUpdatePrompt *SwingUpdatePrompt();
TSwingUpdatePrompt *SetSwingUpdatePrompt(TSwingUpdatePrompt *prompt);

class TManualSwings : public TSwingsManager {
public:
  TManualSwings(std::unique_ptr<TSwingsPane> pane, TQvState *state);
  ~TManualSwings() override;

  // ---- the manager's operations ----
  void InitDegrees() override;
  int32_t GetUpdateMinBars(int d) override;
  void SetUpdateMinBars(int d, int32_t n) override;
  double GetUpdatePercent(int d) override;
  void SetUpdatePercent(int d, double x) override;
  int32_t GetPrimarySwingsNo() override;
  int32_t GetReferenceSwingsNo() override;
  void GetDefaultDegrees(int &primary, int &reference) override;
  int32_t GetPrimaryMinBars() override;
  int32_t GetReferenceMinBars() override;
  double GetPrimarySwingFraction() override;
  double GetReferenceSwingFraction() override;
  bool GetPrimaryUseCloses() override;
  bool GetReferenceUseCloses() override;
  bool IsATRDegree(int d) override;
  int32_t GetMinBars(int d) override;
  int32_t GetATRLength(int d) override;
  double GetATRFactor(int d) override;
  bool CheckUpdateParams(bool primary) override;
  void ReadXml(const pugi::xml_node &element) override;
  int GetKind() override { return 1; }
  void SelectPrimary(int swings_no) override;
  void SelectReference(int swings_no) override;
  void Select(int which, int value) override;
  void ClearPrimary() override;
  void ClearReference() override;
  void Recompute() override;
  void ClipToDates(double from, double to) override;
  char GetDegreeInterval(int d) override;
  bool HasPrimary() override { return primary_ != nullptr; }
  bool HasReference() override { return reference_ != nullptr; }
  bool IsPrimaryModified() override;
  bool IsPrimaryChanged() override { return IsPrimaryModified(); }
  bool IsReferenceModified() override;
  bool IsReferenceChanged() override { return IsReferenceModified(); }
  void ClearModified() override;
  int FirstDegree() override { return 1; }
  int LastDegree() override { return 2; }
  void GetDegreeName(int d, std::string &text) override;
  int LastPivotIndex(int d) override;
  void GetPivot(int d, int index, TPivotPoint &pivot) override;
  int GetPivotBar(int d, int index) override;
  void LoadScenario(int scenario_no, int primary_no, int reference_no) override;
  int32_t SavePrimaryAs(const std::string &name) override;
  int32_t SaveReferenceAs(const std::string &name) override;
  void SavePrimary() override;
  void SaveReference() override;
  bool PrimaryHasFile() override;
  bool ReferenceHasFile() override;
  bool IsPrimaryStored() override { return PrimaryHasFile(); }
  bool IsReferenceStored() override { return ReferenceHasFile(); }
  void ReplaceFromParams(int32_t chart_no, char interval, bool primary,
                         const TSwingParams &params) override;
  void EditPivot(char key, bool primary, int bar) override;
  void LoadAsUnsaved(bool primary, int32_t swings_no) override;
  // Takes a set made elsewhere (automatic swings turned manual) as the
  // primary or reference swings, unsaved and grown over the newer bars;
  // nothing is read from or written to the tables. An empty set unloads.
  void AdoptUnsaved(bool primary, std::unique_ptr<TSwings> set);
  bool IsPivotAtBar(bool primary, int bar) override;
  void TogglePivotAtBar(bool primary, int bar, float price) override;

  // ---- its own ----
  // The primary or the reference set; nullptr when absent.
  TSwings *GetSet(bool primary) const {
    return primary ? primary_.get() : reference_.get();
  }
  void ClearPrimarySet();
  void ClearReferenceSet();
  // Loads a swing file as the set (0 unloads); a failure is logged and
  // leaves the degree at -1.
  void LoadPrimary(int32_t swings_no);
  void LoadReference(int32_t swings_no);
  // Whether the set would be built differently from these parameters.
  bool ParamsDiffer(bool primary, const TSwingParams &params) const;
  // Asks through the update prompt; false when cancelled or without one.
  bool AskUpdateParams(int32_t &min_bars, double &percent);
  // A set that has update parameters (or is ATR) passes; else they are
  // asked for.
  bool EnsureUpdateParams(TSwings &set);

  int32_t PrimarySwingsNo = 0;
  int32_t ReferenceSwingsNo = 0;

private:
  // The set of degree d: the primary for PrimaryDegree, else the reference
  // for ReferenceDegree, else nullptr.
  TSwings *SetOf(int d) const;
  void Load(bool primary, int32_t swings_no);
  int32_t SaveAs(bool primary, const std::string &name);

  std::unique_ptr<TSwings> primary_;
  std::unique_ptr<TSwings> reference_;
};
