#pragma once
// The main window over the sample work, shown and active, for tests that drive its commands.
#include "GuiWait.h"
#include "SampleWorkFixture.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/TreeSheetViews.h"

#include <QTest>
#include <memory>

class MainFormTest : public SampleWorkTest
{
protected:
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        m_db.FormulaServices = std::make_unique<zq::TFormulaServices>();
        form = std::make_unique<zq::TFrmMain>(m_db, editors);
        ASSERT_TRUE(form->Create());
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        zq::CommandGuard().Clear();
    }
    void TearDown() override
    {
        form.reset();
        SampleWorkTest::TearDown();
    }

    // Focuses the tree on the first node of Level and selects it; nullptr when there is none.
    zq::TVstNode *FocusLevel(int level)
    {
        for (zq::TVstNode *n : form->Tree()->GetAllItems())
            if (const zq::TTrObj *r = form->Disp().Record(n); r && r->TrLvl == level) {
                form->Tree()->setFocus();
                form->Tree()->SelectNodes({n}, true, false);
                zqtest::RunEvents(20);
                return n;
            }
        return nullptr;
    }

    zq::TSheetEditorFactory editors;
    zq::TDbZQ m_db;
    std::unique_ptr<zq::TFrmMain> form;
};
