#pragma once
// "諸経費設定" of the track-work quotation: the three overhead rates of the project typed by
// hand instead of being derived from the overhead masters.
#include "costcalc/SekPaSkh.h"
#include "mainwindow/ui/DialogParts.h"

#include <array>

class QLabel;

namespace zq {

class TDbZQ;
class TEditUpDown;

class TFrmSekPaSkh : public TEntryDialog
{
    Q_OBJECT
public:
    TFrmSekPaSkh(TDbZQ &db, QWidget *owner);
    // The captions from the overhead kind names and the project's rates into the three fields.
    void Setup();
    // The stored placement, else centred over Owner; modal. Accepted after the rates were stored.
    int ShowModalOver(QWidget *owner);

    std::array<QLabel *, 3> LblSkhName{};
    TEditUpDown *EudSkhRitsuKyotsu = nullptr;
    TEditUpDown *EudSkhRitsuGenba = nullptr;
    TEditUpDown *EudSkhRitsuIppan = nullptr;

private:
    void BtnOKClick();
    std::array<TEditUpDown *, 3> Fields() const
    {
        return {EudSkhRitsuKyotsu, EudSkhRitsuGenba, EudSkhRitsuIppan};
    }

    TSekPaSkh m_model;
};

} // namespace zq
