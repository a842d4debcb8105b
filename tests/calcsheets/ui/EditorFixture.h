#pragma once
// A formula editor on a shown form, with helpers that type, press keys and read the text back.
#include "GuiWait.h"
#include "calcsheets/ui/RichEditZQ.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace zqtest {

struct EditorFixture
{
    QWidget form;
    zq::calcsheets::TRichEditZQ *editor;

    explicit EditorFixture(int mode = 1)
    {
        form.resize(480, 360);
        editor = new zq::calcsheets::TRichEditZQ(&form, nullptr, mode);
        editor->setGeometry(0, 0, 480, 360);
        editor->SetOleEnabled(true);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        editor->setFocus();
        editor->ProtectObjects();
    }

    // Text with "\n" between lines and "#" for each object character.
    QString Text() const
    {
        QString text = editor->document()->toPlainText();
        return text.replace(QChar(zq::calcsheets::kPlaceholderChar), QLatin1Char('#'));
    }

    // Inserts an object of Kind at the caret as a command would.
    zq::calcsheets::TObjItem *AddObject(int kind)
    {
        zq::calcsheets::TObjItem *item = editor->NewObject(kind);
        EXPECT_TRUE(editor->AddObjectAtCaret(*item));
        return item;
    }

    void Type(const QString &text) { QTest::keyClicks(editor, text); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(editor, key, modifiers);
    }
    void Caret(int pos) { editor->SetSel({pos, pos}); }
    // Paints now, so that the frames stand where the objects are.
    void Paint()
    {
        editor->viewport()->repaint();
        QCoreApplication::processEvents();
    }
};

} // namespace zqtest
