// ratios_with_sets_setup.h — the ratio panel with named sets: "&Save Set"
// writes the rows to a set file in the QVSets folder, "&Load Set" reads one,
// and a sunken text shows the current set's name ("None" at first). Any
// change of a row clears the name, since the rows no longer match a saved
// set. The dialogs keep the name as their section's "CurrentSet".
#pragma once
#include "tools/ui/ratios_setup.h"

class TQVRatiosWithSetsSetup : public TQVRatiosSetup {
    Q_OBJECT
public:
    explicit TQVRatiosWithSetsSetup(QWidget* parent = nullptr);

    // The set files' extension, without the dot.
    std::string FileExtension;
    bool ShowSetName() const { return show_set_name_; }
    // Shows or hides the two set buttons and the name together.
    void SetShowSetName(bool on);

    std::string GetSetName() const;
    void SetSetName(const std::string& name);
    // Reads the file; when it was read, the set name becomes the file's name
    // without folder and without the panel's set extension (any other dot
    // belongs to the name). True when it was read.
    bool LoadSetFile(const std::string& path);

    QPushButton* SaveSetButton() const { return save_; }
    QPushButton* LoadSetButton() const { return load_; }
    QLabel* SetNameText() const { return name_; }

protected:
    int ButtonWidth() const override { return 70; }
    int ButtonsWidth() const override;
    void PlaceButtons() override;
    void DoChange() override;

private:
    std::string SetFilter() const;
    void SaveSetClick();
    void LoadSetClick();

    QPushButton* save_;
    QPushButton* load_;
    QLabel* name_;
    bool show_set_name_ = true;
};
