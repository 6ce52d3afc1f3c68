// atr_swings.h — automatic swings: the chart's swings found by the ATR
// detector in several degrees at once, short-term to major, each with its
// own minimum bars and ATR factor and all with one ATR length. Any two
// degrees serve as primary and reference, the reference above the primary.
// Defaults come from QV.INI [AutoATR]; numbered scenarios are kept in the
// data folder's "AutoSwings.cds"; the degrees travel in the workspace.
#pragma once
#include "core/int_range.h"
#include "swings/swings.h"
#include "swings/swings_manager.h"

#include <memory>
#include <string>
#include <vector>

// What "Setup Auto Swings" allows for a degree's minimum bars and for the
// ATR length; the defaults read from QV.INI are held to them.
inline constexpr TIntRange kATRMinBarsRange{1, 100000};
inline constexpr TIntRange kATRLengthRange{1, 1000000};

class TATRSwings : public TSwingsManager {
public:
  TATRSwings(std::unique_ptr<TSwingsPane> pane, TQvState *state);
  ~TATRSwings() override;

  // ---- the manager's operations ----
  void InitDegrees() override { LoadDefaults(); }
  void SetUpdateMinBars(int d, int32_t n) override;
  void SetUpdatePercent(int d, double x) override;
  int32_t GetPrimarySwingsNo() override { return -1; }
  int32_t GetReferenceSwingsNo() override { return -1; }
  void GetDefaultDegrees(int &, int &) override {}
  bool IsATRDegree(int) override { return true; }
  int32_t GetMinBars(int d) override;
  int32_t GetATRLength(int d) override;
  double GetATRFactor(int d) override;
  void SetMinBars(int d, int32_t value) override;
  void SetATRLength(int d, int32_t value) override;
  void SetATRFactor(int d, double value) override;
  void WriteXml(pugi::xml_node element) override;
  void ReadXml(const pugi::xml_node &element) override;
  int GetKind() override { return 3; }
  void SelectPrimary(int degree) override;
  void SelectReference(int degree) override;
  void Select(int which, int value) override;
  void ClearPrimary() override {
    PrimaryDegree = -1;
    NotifyChanged();
  }
  void ClearReference() override {
    ReferenceDegree = -1;
    NotifyChanged();
  }
  void Recompute() override { BuildAllDegrees(); }
  void ClipToDates(double from, double to) override;
  char GetDegreeInterval(int d) override;
  bool HasPrimary() override;
  bool HasReference() override;
  int FirstDegree() override { return 1; }
  int LastDegree() override { return static_cast<int>(sets_.size()); }
  void GetDegreeName(int d, std::string &text) override;
  int LastPivotIndex(int d) override;
  void GetPivot(int d, int index, TPivotPoint &pivot) override;
  int GetPivotBar(int d, int index) override;
  void SaveScenario(int scenario_no) override;
  void LoadScenario(int scenario_no, int primary_no, int reference_no) override;
  int32_t SavePrimaryAs(const std::string &name) override;
  int32_t SaveReferenceAs(const std::string &name) override;
  void SaveDefaults() override;
  void LoadDefaults() override;

  // ---- its own ----
  void BuildDegree(int d);
  // Every degree of the table in order; sets beyond it are freed.
  void BuildAllDegrees();
  // The set of degree d; nullptr for an invalid degree.
  TSwings *GetDegreeSet(int d) const;
  // Stores degree d's set as a swing file of the chart; its SwingsNo, -1 when
  // refused.
  int32_t SaveDegreeAs(int d, const std::string &name);
  // A copy of degree d's set as manual swings that grow with new bars by the
  // update parameters; nullptr for a degree without pivots. Nothing is stored.
  std::unique_ptr<TSwings> CopyDegreeForUpdates(int d, int32_t update_min_bars,
                                                double update_percent) const;
  void ClearDegreeSets() { sets_.clear(); }

private:
  // The degree table sized for `count` degrees, each a valid automatic degree.
  void SizeDegrees(int count);

  // The set of degree d at position d - 1.
  std::vector<std::unique_ptr<TSwings>> sets_;
};
