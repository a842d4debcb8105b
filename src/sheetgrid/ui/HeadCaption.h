#pragma once
// The caption of a sheet form's head row: the label in front of its value panel, which a printed
// page head writes before the value.
#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace zq {

inline QString HeadRowCaption(const QWidget *row)
{
    QLayoutItem *first = row && row->layout() ? row->layout()->itemAt(0) : nullptr;
    const auto *caption = first ? qobject_cast<QLabel *>(first->widget()) : nullptr;
    return caption ? caption->text() : QString();
}

} // namespace zq
