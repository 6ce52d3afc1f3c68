// workspace_builder_base.h — what the two workspace builders share: the
// destination group ("Select Group..." through the workspace dialog), the
// optional indicator template of the templates folder, the "Build" button
// that is enabled only when there is something to build and somewhere to
// build it, and the report after building.
#pragma once
#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

class TWorkspaceBuilderForm : public QDialog {
    Q_OBJECT
public:
    // `choose_group` answers the chosen workspace group's folder, or empty.
    TWorkspaceBuilderForm(QWidget* parent, std::function<std::string()> choose_group);

    const std::string& GroupFolder() const { return group_; }
    // The chosen template file's path; empty when none is to be used.
    std::string TemplateFile() const;

protected:
    // Adds the destination, template and button rows below what the builder put in `layout`.
    void AddCommonRows(QVBoxLayout* layout);
    // "Build" follows the builder's rows and the destination.
    void UpdateBuildButton();
    virtual bool HasRows() const = 0;
    // Writes every workspace; false when any write failed, with the first
    // failed file and the system's reason in `failure` when there is one.
    virtual bool BuildAll(std::string& failure) = 0;
    // The rows go after a build without failures.
    virtual void ClearRows() = 0;

private:
    void SelectGroup();
    void Build();

    std::function<std::string()> choose_group_;
    std::string group_;
    QLabel* group_label_ = nullptr;
    QCheckBox* use_template_ = nullptr;
    QListWidget* templates_ = nullptr;
    QPushButton* build_ = nullptr;
};
