// shots.h — pictures of the tool windows for looking at by eye: when
// QV_SHOT_DIR names a folder, a test saves what a window looks like there.
#pragma once
#include <QString>
#include <QWidget>

#include <cstdlib>

inline void SaveShot(QWidget* w, const char* name) {
    const char* dir = std::getenv("QV_SHOT_DIR");
    if (!dir || !*dir || !w) return;
    w->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}
