// Shows the construction-condition dialog over a small standard with a few answers given, the
// answer entry of a number question, the rebuild-method question and a one-button
// confirmation and the calculation basis of a construction package, and saves their pictures into
// the given folder; a second argument sets the font size (not a test).
#include "DemoFolder.h"
#include "PackageRowSample.h"
#include "costcalc/productivity/ui/FrmMdlModule.h"
#include "costcalc/productivity/ui/FrmSPKonkyo.h"
#include "costcalc/productivity/ui/FrmSekL4Jkn.h"
#include "costcalc/ui/FrmMdlEdit.h"

#include <QApplication>
#include <QPushButton>

using namespace zq;

// Builds each dialog with sample data, shows it and saves its picture into the chosen folder. Each
// group of pictures has its own block, so its dialogs are destroyed before the next group starts.
// The trees are filled by hand with some answers already given, which avoids the need for a
// database.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = zqtest::DemoPictureFolder(argc, argv);
    // Without a folder there is nowhere to save, so the program ends with exit code 2 before any
    // dialog is built.
    if (folder.isEmpty())
        return 2;
    // The font size is applied before the first dialog exists, so that all of them are laid out
    // with it.
    zqtest::ApplyDemoFontSize(argc, argv);
    {
        TFrmL6MODULE d;
        TTrvMdl &t = d.Tree();
        t.SetMode(2);
        TMdlNode *root =
            t.AddItem(nullptr, 0, -1, {}, {}, {}, {}, {},
                      QStringLiteral("床掘り（バックホウ山積0.8m3）"), {}, 0, {}, {}, {});
        const auto question = [&](int no, const char *kind, const char *method, const char *name) {
            return t.AddItem(root, 1, qint16(no), QString::fromLatin1(kind),
                             QString::fromLatin1(method), {}, {}, {}, QString::fromUtf8(name), {},
                             0, {}, {}, {});
        };
        // The answer takes kind and method from its question; the unit is empty unless given, as
        // it is for the depth in m.
        const auto answer = [&](TMdlNode *q, int no, const char *name, const char *unit = "") {
            t.AddItem(q, 2, qint16(no), q->Obj->QuestionKind, q->Obj->InputMethod, {}, {}, {},
                      QString::fromUtf8(name), QString::fromUtf8(unit), 0, {}, {}, {});
        };
        TMdlNode *q1 = question(1, "4", "1", "土質");
        answer(q1, 1, "土砂");
        answer(q1, 2, "岩塊・玉石混り土");
        TMdlNode *q2 = question(2, "1", "2", "施工条件");
        answer(q2, 0, "計上しない");
        answer(q2, 1, "障害物あり");
        answer(q2, 2, "夜間施工");
        TMdlNode *q3 = question(3, "1", "3", "掘削深さ");
        // The answer to a number question starts without a name, because the number entered
        // becomes its name.
        answer(q3, 1, "", "m");
        TMdlNode *q4 = question(4, "5", "1", "規格");
        answer(q4, 1, "標準");
        answer(q4, 2, "小規模");
        // Children are indexed by position here, so index 1 is answer number 2, 岩塊・玉石混り土.
        q1->Obj->Children[1]->Selected = true;
        q3->Obj->Children[0]->Name = QStringLiteral("2.5");
        // Choices and the entered value were set directly, so the tree is reevaluated before the
        // dialog is set up from it.
        t.Reevaluate(nullptr);
        d.Setup(QStringLiteral("B0101001"), QStringLiteral("床掘り（バックホウ山積0.8m3）"));
        d.show();
        zqtest::SaveGrab(d, folder, QStringLiteral("l6module.png"));
        d.Tree().ClickNode(q2);
        // The tree is told of the click first and then the dialog, so the picture shows question 2
        // opened.
        d.NodeClicked(q2);
        zqtest::SaveGrab(d, folder, QStringLiteral("l6module-open.png"));
        // Repeats the picture at the smallest allowed size, where a crowded layout would show.
        d.resize(d.minimumSize());
        zqtest::SaveGrab(d, folder, QStringLiteral("l6module-min.png"));

        // The entry dialog has d as its parent and is declared after it, so it is destroyed first
        // and d never deletes an object on the stack.
        TFrmMdlEdit e(&d);
        e.Setup(*q3->Obj->Children[0]);
        e.show();
        zqtest::SaveGrab(e, folder, QStringLiteral("mdledit.png"));
    }
    {
        TFrmL4MODULE d;
        TTrvMdl &t = d.Tree();
        t.SetMode(0);
        TMdlNode *root = t.AddItem(nullptr, 0, -1, {}, {}, {}, {}, {}, QStringLiteral("基礎工"), {},
                                   0, {}, {}, {});
        const char *kinds[] = {"4", "5", "1"};
        const char *names[] = {"施工箇所", "基礎形式", "施工条件"};
        for (int q = 1; q <= 3; ++q) {
            TMdlNode *qn = t.AddItem(root, 1, qint16(q), QString::fromLatin1(kinds[q - 1]),
                                     QStringLiteral("1"), {}, {}, {},
                                     QString::fromUtf8(names[q - 1]), {}, 0, {}, {}, {});
            for (int a = 1; a <= 2; ++a)
                t.AddItem(qn, 2, qint16(a), qn->Obj->QuestionKind, QStringLiteral("1"), {}, {}, {},
                          QStringLiteral("回答%1").arg(a), {}, 0, {}, {}, {});
            // Questions 1 and 2 get their first answer, while question 3 stays open so that the
            // picture shows both states.
            qn->Obj->Children[0]->Selected = q < 3;
        }
        t.Reevaluate(nullptr);
        d.show();
        zqtest::SaveGrab(d, folder, QStringLiteral("l4module.png"));
    }
    {
        TFrmSekL4Jkn d;
        // 33 is 0x21, the flags that give the question icon and two buttons. The message and the
        // OK text are set by hand because Setup would need a database.
        d.ShowMessageDlg(QStringLiteral("代価表の再構成方法を選択してください。"), 33);
        d.BtnOK->setText(QStringLiteral("設　定"));
        d.show();
        zqtest::SaveGrab(d, folder, QStringLiteral("sekl4jkn.png"));
    }
    {
        TFrmSekBaseDlg d;
        d.ShowMessageDlg(QStringLiteral("代価表を再構成しました。"), 0x40);
        d.show();
        zqtest::SaveGrab(d, folder, QStringLiteral("sekbasedlg.png"));
    }
    {
        // Declared before the window, so the rows outlive the dialog that was set up from them.
        zqtest::PackageRowSample sample;
        TFrmSPKonkyo d;
        d.Setup(sample.Package);
        d.FitToPicture();
        d.show();
        zqtest::SaveGrab(d, folder, QStringLiteral("spkonkyo.png"));
    }
    return 0;
}
