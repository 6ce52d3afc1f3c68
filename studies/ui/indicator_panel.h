// indicator_panel.h — the option panel of one time-study indicator class
// whose controls each stand for one key of the panel's QvDesk.Ini section
// and one member of the indicator's settings. A binding carries both ends,
// so loading the section, saving it, filling the controls from an analysis
// and reading them into new settings are each one loop over the bindings,
// and a panel is only its controls and their layout.
#pragma once
#include "chart/ui/time_study_pane.h"
#include "core/qv_desk_ini.h"
#include "core/ui/control_helpers.h"
#include "studies/ui/indicator_base_form.h"
#include "studies/ui/time_study_adapter.h"
#include "core/ui/number_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace indicator_panel_layout {

// Two controls side by side on one row of a panel.
inline QHBoxLayout* Beside(QWidget* first, QWidget* second) {
    auto* row = new QHBoxLayout;
    row->addWidget(first);
    row->addWidget(second);
    row->addStretch();
    return row;
}

}  // namespace indicator_panel_layout

// What a panel is called and where it keeps its settings.
struct TIndicatorPanelInfo {
    const char* object_name;
    const char* caption;
    int help_context;
    const char* section;
};

template <class TAnalysis>
class TIndicatorPanel : public TTimeWindowIndicatorBaseForm {
public:
    using Settings = typename TAnalysis::Settings;

    TIndicatorPanel(QWidget* parent, const TIndicatorPanelInfo& info) : TTimeWindowIndicatorBaseForm(parent), section_(info.section) {
        setObjectName(info.object_name);
        setWindowTitle(info.caption);
        SetHelpContext(info.help_context);
    }

    // The pane's analysis of this panel's class fills the controls; any
    // other is freed and the section is read. Then the limited fields are
    // held to the bar count minus 1. Nothing is rebuilt meanwhile.
    void AttachToWindow(TChartChildWindow* window, TQvTimeStudyBox* box) override {
        TTimeWindowIndicatorBaseForm::AttachToWindow(window, box);
        const TFilling filling(*this);
        if (const TAnalysis* own = OwnAnalysis()) {
            ShowSettings(own->GetSettings());
        } else {
            ClearAnalysis();
            LoadSettings();
        }
        LimitFields();
        AfterFilling();
    }

    void ReadChoicesAndRedraw() override {
        if (!MayRebuild()) return;
        const Settings s = ReadSettings();
        ReplaceAnalysis([&s](TChartView& view, TQvTimeStudyBox& pane) {
            return std::unique_ptr<TTimeStudyAnalysis>(
                std::make_unique<TTimeStudyAnalysisAdapter>(pane, [&](TTimeStudyPaneLink* link) {
                    return std::make_unique<TAnalysis>(&view, link, s);
                }));
        });
    }

    void SaveSettings() override {
        const TQvDeskIni ini;
        for (const TBinding& b : bindings_) {
            const double v = b.get();
            switch (b.kind) {
                case TKind::kInt: ini.WriteInteger(section_, b.key, static_cast<int32_t>(v)); break;
                case TKind::kBool: ini.WriteBool(section_, b.key, v != 0); break;
                case TKind::kFloat: ini.WriteFloat(section_, b.key, static_cast<float>(v)); break;
            }
        }
    }

    // Reads every key of the section, missing ones at their defaults, into the controls.
    void LoadSettings() {
        const TFilling filling(*this);
        const TQvDeskIni ini;
        for (const TBinding& b : bindings_) {
            switch (b.kind) {
                case TKind::kInt: b.set(ini.ReadInteger(section_, b.key, static_cast<int32_t>(b.def))); break;
                case TKind::kBool: b.set(ini.ReadBool(section_, b.key, b.def != 0) ? 1 : 0); break;
                case TKind::kFloat: b.set(ini.ReadFloat(section_, b.key, static_cast<float>(b.def))); break;
            }
        }
    }

    // The settings the controls show, as the analysis is built with them.
    Settings ReadSettings() const {
        Settings s{};
        for (const TBinding& b : bindings_) b.put(s, b.get());
        CompleteSettings(s);
        return s;
    }
    void ShowSettings(const Settings& s) {
        const TFilling filling(*this);
        for (const TBinding& b : bindings_) b.set(b.of(s));
    }
    // The pane's analysis when it is of this panel's class.
    const TAnalysis* OwnAnalysis() const {
        auto* adapter = Box() ? dynamic_cast<const TTimeStudyAnalysisAdapter*>(Box()->Analysis()) : nullptr;
        return adapter ? dynamic_cast<const TAnalysis*>(adapter->Analysis()) : nullptr;
    }
    // True when the lengths of the controls together fit in the chart; else
    // "Settings exceeds number of bars." and false.
    bool LengthsFit(std::initializer_list<int32_t Settings::*> lengths) const {
        const Settings s = ReadSettings();
        int sum = 0;
        for (int32_t Settings::*length : lengths) sum += s.*length;
        return FitsInBars(sum);
    }
    // The keys of the section, in the order they are written.
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const TBinding& b : bindings_) keys.push_back(b.key);
        return keys;
    }

protected:
    enum class TKind { kInt, kBool, kFloat };
    struct TBinding {
        std::string key;
        TKind kind;
        double def;
        std::function<double()> get;                      // the control's value
        std::function<void(double)> set;
        std::function<double(const Settings&)> of;        // the analysis's value
        std::function<void(Settings&, double)> put;
    };

    // Settings the controls do not show; nothing in the base.
    virtual void CompleteSettings(Settings&) const {}
    // After the controls were filled on attaching (enabling, say).
    virtual void AfterFilling() {}

    void Bind(TBinding binding) { bindings_.push_back(std::move(binding)); }
    // A number given rebuilds (the caller binds it); a text outside the
    // field's range is reported by the controller as it is typed (the spin
    // box itself tells only of values it accepts), and the report goes once
    // the text is a number again.
    void AddEntryField(QAbstractSpinBox* field, const QString& report_name) {
        EntryFields().Add(field, report_name);
        if (auto* text = field->findChild<QLineEdit*>())
            QObject::connect(text, &QLineEdit::textChanged, this, [this, field] {
                if (Busy() || !Box()) return;
                if (!field->hasAcceptableInput() || EntryFields().Reporting()) EntryFields().ValidateAll();
            });
    }

    // An integer entry field in the controller, named `report_name`;
    // limited ones are held to the bar count minus 1 on attaching.
    QSpinBox* IntField(const char* name, const QString& report_name, const char* key, int def, int low, int high,
                       int32_t Settings::*member, bool limited = false) {
        QSpinBox* field = SpinBox(name, key, def, low, high, member, true);
        AddEntryField(field, report_name);
        if (limited) limited_.push_back(field);
        return field;
    }
    // A percent field: an integer entry field shown with a percent sign.
    QSpinBox* PercentField(const char* name, const QString& report_name, const char* key, int def,
                           int32_t Settings::*member) {
        QSpinBox* field = IntField(name, report_name, key, def, 1, 99, member);
        field->setSuffix("%");
        return field;
    }
    // A spin edit outside the controller: its own limits are its only check.
    // Leaving it with a text they refuse is told as any dialog tells it, and
    // the field keeps the text and the keyboard.
    QSpinBox* Spin(const char* name, const char* key, int def, int low, int high, int32_t Settings::*member,
                   bool rebuild = true) {
        QSpinBox* field = SpinBox(name, key, def, low, high, member, rebuild);
        CheckWhenLeft(field, [field] {
            if (const QString problem = NumberFieldProblem(field); !problem.isEmpty()) RefuseNumberField(field, problem);
        });
        return field;
    }
    QSpinBox* SpinBox(const char* name, const char* key, int def, int low, int high, int32_t Settings::*member,
                      bool rebuild) {
        auto* field = new TIntSpinBox(this);
        field->setObjectName(name);
        // The analysis is rebuilt when a number is given (Enter, leaving the
        // field, the arrows), never from the first digits of a longer text
        // that the field then refuses: a refused text changes nothing.
        field->setKeyboardTracking(false);
        field->setRange(low, high);
        field->setValue(def);
        Bind({key, TKind::kInt, static_cast<double>(def), [field] { return double(field->value()); },
              [field](double v) { field->setValue(static_cast<int>(v)); },
              [member](const Settings& s) { return double(s.*member); },
              [member](Settings& s, double v) { s.*member = static_cast<int32_t>(v); }});
        if (rebuild) QObject::connect(field, &QSpinBox::valueChanged, this, [this] { ReadChoicesAndRedraw(); });
        return field;
    }
    QDoubleSpinBox* FloatField(const char* name, const QString& report_name, const char* key, double def, double low,
                               double high, int decimals, float Settings::*member) {
        auto* field = new TRealSpinBox(this);
        field->setObjectName(name);
        field->setKeyboardTracking(false);  // as the integer fields
        field->setDecimals(decimals);
        field->setRange(low, high);
        field->setSingleStep(decimals == 1 ? 0.1 : 0.01);
        field->setValue(def);
        Bind({key, TKind::kFloat, def, [field] { return field->value(); }, [field](double v) { field->setValue(v); },
              [member](const Settings& s) { return double(s.*member); },
              [member](Settings& s, double v) { s.*member = static_cast<float>(v); }});
        AddEntryField(field, report_name);
        QObject::connect(field, &QDoubleSpinBox::valueChanged, this, [this] { ReadChoicesAndRedraw(); });
        return field;
    }
    // `before` runs on a click ahead of the rebuild (to enable controls, say).
    QCheckBox* Check(const char* name, const QString& caption, const char* key, bool def, bool Settings::*member,
                     std::function<void()> before = {}) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        box->setChecked(def);
        Bind({key, TKind::kBool, def ? 1.0 : 0.0, [box] { return box->isChecked() ? 1.0 : 0.0; },
              [box](double v) { box->setChecked(v != 0); }, [member](const Settings& s) { return s.*member ? 1.0 : 0.0; },
              [member](Settings& s, double v) { s.*member = v != 0; }});
        QObject::connect(box, &QCheckBox::toggled, this, [this, before] {
            if (before) before();
            ReadChoicesAndRedraw();
        });
        return box;
    }
    // A choice list whose index is stored and handed over as it is.
    QComboBox* List(const char* name, const QStringList& items, const char* key, int def, int32_t Settings::*member) {
        return MappedList(name, items, key, def, [member](const Settings& s) { return int(s.*member); },
                          [member](Settings& s, int index) { s.*member = index; });
    }
    // A choice list whose index the analysis takes through a mapping.
    QComboBox* MappedList(const char* name, const QStringList& items, const char* key, int def,
                          std::function<int(const Settings&)> index_of, std::function<void(Settings&, int)> put) {
        auto* list = new QComboBox(this);
        list->setObjectName(name);
        list->addItems(items);
        list->setCurrentIndex(def);
        Bind({key, TKind::kInt, static_cast<double>(def), [list] { return double(list->currentIndex()); },
              [list](double v) {
                  const int i = static_cast<int>(v);
                  list->setCurrentIndex(i >= 0 && i < list->count() ? i : 0);
              },
              [index_of](const Settings& s) { return double(index_of(s)); },
              [put](Settings& s, double v) { put(s, static_cast<int>(v)); }});
        QObject::connect(list, &QComboBox::currentIndexChanged, this, [this] { ReadChoicesAndRedraw(); });
        return list;
    }
    // Two radio buttons of one Boolean: the second stands for true.
    std::pair<QRadioButton*, QRadioButton*> RadioPair(const char* name_off, const QString& caption_off,
                                                      const char* name_on, const QString& caption_on, const char* key,
                                                      bool def, bool Settings::*member) {
        auto* off = new QRadioButton(caption_off, this);
        auto* on = new QRadioButton(caption_on, this);
        off->setObjectName(name_off);
        on->setObjectName(name_on);
        (def ? on : off)->setChecked(true);
        Bind({key, TKind::kBool, def ? 1.0 : 0.0, [on] { return on->isChecked() ? 1.0 : 0.0; },
              [on, off](double v) { (v != 0 ? on : off)->setChecked(true); },
              [member](const Settings& s) { return s.*member ? 1.0 : 0.0; },
              [member](Settings& s, double v) { s.*member = v != 0; }});
        // One rebuild per choice: the button that became checked.
        for (QRadioButton* b : {off, on})
            QObject::connect(b, &QRadioButton::toggled, this, [this](bool checked) {
                if (checked) ReadChoicesAndRedraw();
            });
        return {off, on};
    }

    // The fields held to the bar count minus 1 on attaching.
    virtual void LimitFields() {
        if (BarCount() < 2) return;   // no chart to hold them to
        for (QSpinBox* field : limited_) LimitNumericField(BarCount() - 1, field);
    }

    const std::string& Section() const { return section_; }

private:
    std::string section_;
    std::vector<TBinding> bindings_;
    std::vector<QSpinBox*> limited_;
};
