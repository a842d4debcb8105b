#pragma once
// Clicks an answer of a question in a condition dialog, as a user does.
#include "costcalc/productivity/ui/FrmMdlModule.h"
#include "costcalc/ui/TrvMdlView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace zqtest {

inline void PressAnswer(zq::TFrmMdlModule &d, int question, int answer)
{
    for (auto &q : d.Tree().Root()->Children) {
        if (q->Obj->Number != question)
            continue;
        for (auto &a : q->Children)
            if (a->Obj->Number == answer) {
                const QRect r = d.TrvMdlMain->visualRect(d.Tree().IndexOf(a.get()));
                QTest::mouseClick(d.TrvMdlMain->viewport(), Qt::LeftButton, {}, r.center());
                return;
            }
    }
    ADD_FAILURE() << "no answer node " << question << "/" << answer;
}

} // namespace zqtest
