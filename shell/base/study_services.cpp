// study_services.cpp — see study_services.h.
#include "shell/base/study_services.h"

#include <QObject>

#include <map>

namespace {

// Maps each pane's address to the study it owns and that study's name. The first study set on a
// pane also ties the entry to the pane's destroyed signal, so a later pane at the same address
// starts without one. Returned study pointers are borrowed and end with a replacement or a clear.
struct TPaneStudy {
    std::unique_ptr<IStudy> study;
    std::string name;
};

std::map<const QObject*, TPaneStudy>& Studies() {
    static std::map<const QObject*, TPaneStudy> studies;
    return studies;
}

}  // namespace

TStudyServices& StudyServices() {
    static TStudyServices services;
    return services;
}

void SetPaneStudy(QObject& pane, std::unique_ptr<IStudy> study, const std::string& name) {
    auto& studies = Studies();
    const QObject* key = &pane;
    const bool known = studies.count(key) > 0;
    // The previous study goes before the new one is kept.
    studies[key].study.reset();
    studies[key] = {std::move(study), name};
    if (!known)
        QObject::connect(&pane, &QObject::destroyed, [key] { Studies().erase(key); });
}

IStudy* PaneStudy(const QObject& pane) {
    auto it = Studies().find(&pane);
    return it == Studies().end() ? nullptr : it->second.study.get();
}

std::string PaneStudyName(const QObject& pane) {
    auto it = Studies().find(&pane);
    return it == Studies().end() ? std::string() : it->second.name;
}

void ClearPaneStudy(const QObject& pane) {
    auto it = Studies().find(&pane);
    if (it != Studies().end()) {
        // The emptied entry stays, so the next SetPaneStudy finds the pane known and does not
        // connect to destroyed twice.
        it->second.study.reset();
        it->second.name.clear();
    }
}
