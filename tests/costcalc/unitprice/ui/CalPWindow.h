#pragma once
// The unit-price sheet window of the tests: shown on a sheet of the work, its items by name.
#include "costcalc/unitprice/ui/FrmCalP.h"
#include "database/DesignTables.h"
#include "foundation/CommandGuard.h"

#include <QTest>
#include <gtest/gtest.h>

namespace zqtest {

// A live, selected TANSLISTDAT row of Sheet; Answer also as its last calculated value.
inline void AddCalPRow(zq::TTblTLW &t, qint32 no, qint16 level, qint32 parent, qint32 order,
                       qint32 sheet, const QString &name, const QString &memo, const QString &flags,
                       const QString &answer = QString())
{
    using namespace zq;
    t.Append();
    t.SetInteger(tlwTANSLISTNO, no);
    t.SetSmallint(tlwTANSLISTLEVEL, level);
    t.SetInteger(tlwPARENTNO, parent);
    t.SetInteger(tlwTANSLISTORDER, order);
    t.SetInteger(tlwSUMLISTNO, sheet);
    t.SetInteger(tlwRENKEICODE, 0);
    t.SetInteger(tlwDELCOUNT, 0);
    t.SetSmallint(tlwSENTAKUSIGN, 1);
    t.SetString(tlwTANSLISTNAME, name);
    t.SetString(tlwFLAG, flags);
    t.SetString(tlwTANSLISTANSWER, answer);
    t.SetFloat(tlwTANSLISTNUM1, answer.toDouble());
    t.SetString(tlwTANSLISTSANSIKI, memo);
    t.Post();
}

// Set up on Sheet (with the main tree's node, when given) in cost mode DruvoMode, shown.
inline std::unique_ptr<zq::unitprice::TFrmCalP> ShowCalP(zq::TDbZQ &db, zq::TLsObj &sheet,
                                                         zq::TVstDisp *tree, zq::TVstNode *node,
                                                         int druvoMode, bool sekSupMode)
{
    auto form = std::make_unique<zq::unitprice::TFrmCalP>(&db);
    form->DruvoMode = druvoMode;
    form->TrackWork = false;
    form->SekSupMode = sekSupMode;
    if (tree)
        form->SetTree(tree, node);
    form->SetupSheet(&sheet);
    form->resize(1200, 760);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    zq::CommandGuard().Clear();
    return form;
}

inline zq::TVstNode *CalPNodeNamed(zq::unitprice::TFrmCalP &form, const QString &name)
{
    for (zq::TVstNode *n = form.LvlItem->GetFirst(); n; n = n->GetNext())
        if (zq::unitprice::ItemOf(n) && zq::unitprice::ItemOf(n)->Sub.Name == name)
            return n;
    ADD_FAILURE() << name.toStdString();
    return nullptr;
}

} // namespace zqtest
