#pragma once
// The main window over the sample design for the tests of the revision commands: a command run
// from its menu, what the user was told, and the work's attribute row.
#include "../../mainwindow/ui/MainFormFixture.h"
#include "ZqTest.h"
#include "foundation/CommandGuard.h"

#include <QAction>

class RevisionFormTest : public MainFormTest
{
protected:
    // Clears what was shown, focuses the tree (selecting the design's node when asked) and
    // triggers the menu command Name, which must be enabled.
    void RunCommand(const QString &name, bool selectDesign)
    {
        script->shown.clear();
        form->Tree()->setFocus();
        if (selectDesign)
            form->Tree()->SelectNodes({form->Disp().FirstNode()}, true, false);
        zqtest::RunEvents(20);
        QAction *item = form->Action(name);
        ASSERT_TRUE(item->isEnabled()) << name.toStdString();
        item->trigger();
        zq::CommandGuard().Clear();
    }
    // "caption:text" of every message shown.
    QStringList Said()
    {
        QStringList out;
        for (const auto &m : script->shown)
            out << m.caption + u':' + m.text;
        return out;
    }
    void SetAttribute(const char *field, const QVariant &value)
    {
        zq::TTblATW atw(&Db());
        atw.DeclareWork(m_db.WorkId());
        atw.Open();
        atw.First();
        atw.ReadRecord();
        atw.Edit();
        atw.SetVariant(atw.IndexOfField(QString::fromLatin1(field)), value);
        atw.Post();
        atw.Close();
    }

    zqtest::MessageScript script;
};
