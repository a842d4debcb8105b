/*
 * Keeps the answers to a level-4 node's conditions and passes them on to the unit-price rows.
 * Setup finds the node's standard, fills the question tree and restores earlier answers;
 * StoreAnswers writes the selection back into the node's document, which StoreL4Node saves to the
 * table. For the hand-over, L4AnswerLines turns the stored answers into assignment lines, and
 * TransferL4Answers evaluates them, collects the child links whose conditions hold and writes the
 * results into the rows' settings. The "PJ" names in those lines must agree with the prefix given
 * to the link conditions, or the conditions would not find the answers.
 */
#include "costcalc/productivity/L4Module.h"

#include "calcsheets/SbtItem.h"
#include "controls/VstTree.h"
#include "costcalc/productivity/STModule.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterCaches.h"
#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/RegExp.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <algorithm>
#include <set>

namespace zq {

using calcsheets::TSbtItem;

namespace {

const QString kL4Block = QStringLiteral("%bll4mod_data");

// Column positions for Str() on a child link record. They run on from 5 without gaps, up to 12 for
// the last, so an entry inserted in the middle shifts all that follow.
enum TMbhField {
    mbhCHILDBUGACD = 5,
    mbhJYO,
    mbhCHILDNAME,
    mbhPARENTQUESTIONNO,
    mbhPARENTANSWERNO,
    mbhCHILDQUESTIONNO,
    mbhCHILDANSWERNO,
    mbhCHILDNUM
};

// With these two methods an answer is identified by its number; with the others the entered value
// counts.
bool IsListMethod(const QString &method)
{
    return method == QLatin1String("1") || method == QLatin1String("2");
}

QString Trimmed(const QString &text)
{
    return TrimChars(text, kBlanks);
}

// True when the evaluation returns code 0. The callers here ignore both this and the result value,
// since they want the variables the lines assign in the engine.
bool Evaluate(TRPModule &engine, const QStringList &lines, Extended &result)
{
    TRPItems tokens;
    return EvaluateModuleLines(engine, lines, tokens, result) == 0;
}

struct TProject
{
    int SystemKubn = 0;
    QString JichitaiCode;
};

// An empty attribute table leaves the defaults, 0 and an empty code.
TProject ReadProject(TDbTblTool &tool)
{
    TProject p;
    TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
    attributes->First();
    if (!attributes->Eof()) {
        attributes->ReadRecord();
        p.SystemKubn = attributes->GetSmallint(atwSystemKubn);
        p.JichitaiCode = attributes->GetString(atwJichitaiCode);
    }
    return p;
}

// Works in two steps: the start date of the version valid at the given date is looked up first,
// then the standard is fetched by that start date. An empty start date means no version applies
// and gives null.
const TRecMBA *StandardAt(TDbTblTool &tool, int systemKubn, const QString &jichitaiCode,
                          const QString &code, const QString &ymd)
{
    QString start;
    GetBugakStartYmd(tool, qint16(systemKubn), jichitaiCode, code, ymd, start);
    return start.isEmpty() ? nullptr
                           : GetBugakStandard(tool, qint16(systemKubn), jichitaiCode, code, start);
}

} // namespace

QString L4ProductivityCode(const TTrObj &node, bool cut)
{
    const QString code = node.TrKanri.isEmpty() ? node.TrCode : node.TrKanri;
    return cut ? LeftStrMB(code, 8) : code;
}

// A list answer 2 to question 3 becomes "!PJ03=2", an entered number 12.5 becomes "!PJ03=12.5".
// The question number is padded to two digits, so names in the link conditions have to be written
// the same way, as J03.
QStringList L4AnswerLines(const TXMLTag &doc)
{
    QStringList lines;
    TXMLNode *root = doc.FindRoot();
    for (TXMLNode *n = root ? doc.GetNode(root, {kL4Block}) : nullptr; n; n = doc.NextNode(n)) {
        const int q = doc.ReadInteger(n, QStringLiteral("%question_no"));
        if (IsListMethod(doc.ReadString(n, QStringLiteral("%input_method"))))
            lines << QString::asprintf("!PJ%.2d=%d", q,
                                       doc.ReadInteger(n, QStringLiteral("%answer_no")));
        else
            lines << QString::asprintf("!PJ%.2d=", q) +
                         doc.ReadString(n, QStringLiteral("%answer_num"));
    }
    return lines;
}

// ---------------------------------------------------------------- child standards

THItem *THItems::Find(const QString &code, const QString &order) const
{
    // Compares for exact equality over the whole list and does not rely on the sort order.
    for (const auto &i : m_items)
        if (i->Code == code && i->Order == order)
            return i.get();
    return nullptr;
}

THItem *THItems::Force(const QString &code, const QString &order)
{
    if (THItem *found = Find(code, order))
        return found;
    // Inserting at the lower bound keeps the list sorted by code, then order. The items are held
    // by pointer, so entries handed out earlier stay valid when the vector grows.
    auto at = std::lower_bound(m_items.begin(), m_items.end(), std::pair{code, order},
                               [](const auto &i, const std::pair<QString, QString> &k) {
                                   const int c = RPCompareNames(i->Code, k.first);
                                   return c != 0 ? c < 0 : RPCompareNames(i->Order, k.second) < 0;
                               });
    auto item = std::make_unique<THItem>();
    item->Code = code;
    item->Order = order;
    return m_items.insert(at, std::move(item))->get();
}

// ---------------------------------------------------------------- conditions

bool EvalPrefixedCondition(TRPModule &engine, const QString &text, const QString &prefix,
                           bool *usesName, const QStringList &names)
{
    if (usesName)
        *usesName = false;
    const QString folded = prefix.toLower();
    // The names are changed on the parsed tokens and not in the text, so only whole names of "j"
    // and digits are touched. With the prefix "P", J03 gets the name "pj03" and the text "PJ03".
    return EvalModuleCondition(engine, text, [&](TRPItems &tokens) {
        for (int i = 0; i < tokens.Count(); ++i) {
            TRPItem *t = tokens.GetItem(i);
            if (t->Kind() != RPKind::Name || !RegExpTest(t->Name(), QStringLiteral("^j[0-9]+$"), 0))
                continue;
            t->SetName(folded + t->Name());
            t->SetText(prefix + t->Text());
            // The comparison follows the renaming, so the names passed in must carry the
            // lower-case prefix, such as "pj03".
            if (usesName && names.contains(t->Name()))
                *usesName = true;
        }
    });
}

bool EvalL4Condition(TRPModule &engine, const QString &text)
{
    return EvalPrefixedCondition(engine, text, QStringLiteral("P"));
}

// The engine must already hold the parent's answers, because each link's condition is tested
// against them here.
void AddChildLinkLines(TRPModule &e, const TRecMBA &standard, THItems &children,
                       const QString &prefix)
{
    for (int i = 0; i < standard.Children.Count(); ++i) {
        const TRecMBH *r = standard.Children.GetItem(i);
        // The entry is made even when the condition fails. It then has no lines, and
        // EvaluateChildEntry leaves its variables empty.
        THItem *entry = children.Force(Trimmed(r->Str(mbhCHILDBUGACD)), Trimmed(r->Str(mbhJYO)));
        const QString parentQ = Trimmed(r->Str(mbhPARENTQUESTIONNO));
        const QString parentA = Trimmed(r->Str(mbhPARENTANSWERNO));
        // A link without a parent answer gets a blank condition, which holds, so it applies
        // whatever was answered.
        const QString condition =
            parentA.isEmpty() ? QString() : QStringLiteral("(%1=%2)").arg(parentQ, parentA);
        // The value is chosen by rising priority: the parent's own answer, then a fixed number,
        // then a fixed answer number. For parent question J03 and child question 5 the line is
        // "!%5=PJ03", but with child answer 2 it is "!%5=2".
        QString value = RegExpTest(parentQ, QStringLiteral("^J[0-9]+$"), reIgnoreCase)
                            ? prefix + parentQ
                            : parentQ;
        if (!Trimmed(r->Str(mbhCHILDNUM)).isEmpty())
            value = Trimmed(r->Str(mbhCHILDNUM));
        if (!Trimmed(r->Str(mbhCHILDANSWERNO)).isEmpty())
            value = Trimmed(r->Str(mbhCHILDANSWERNO));
        if (EvalPrefixedCondition(e, condition, prefix))
            entry->Lines << QStringLiteral("!%") + Trimmed(r->Str(mbhCHILDQUESTIONNO)) +
                                QLatin1Char('=') + value;
    }
}

void EvaluateChildEntry(TRPModule &e, TRPModule &h, THItem &entry)
{
    if (entry.Lines.isEmpty())
        return;
    // The second engine is shared by all entries, so it is cleared and refilled from the parent's
    // variables each time. The lines can then refer to names such as PJ03 without changing the
    // parent's engine.
    h.ClearVariables();
    h.Variables().AddFrom(e.Variables());
    h.Variables().Sort();
    h.PercentVariables().AddFrom(e.PercentVariables());
    h.PercentVariables().Sort();
    Extended result = 0;
    Evaluate(h, entry.Lines, result);
    // Takes all percent variables of the engine, including those copied from the parent, and not
    // just the ones these lines set.
    entry.Variables.AddFrom(h.PercentVariables());
    entry.Variables.Sort();
}

// ---------------------------------------------------------------- level-4 module

void TL4Module::Setup(TTrvMdl &tree, TDbTblTool &tool, int mode, TTrObj &node,
                      const QString &applyYmd)
{
    // Kept as a bare pointer and used later by RestoreAnswers and StoreAnswers, so the node must
    // outlive this use of the module.
    m_node = &node;
    tree.Clear();
    tree.SetMode(mode);
    const TProject project = ReadProject(tool);
    const TRecMBA *standard = StandardAt(tool, project.SystemKubn, project.JichitaiCode,
                                         L4ProductivityCode(node, true), ToMasterYmd(applyYmd));
    TMdlNode *root =
        tree.AddItem(nullptr, 0, -1, {}, {}, {}, {}, {}, node.TrNam, {}, 0, {}, {}, {});
    AddStandardQuestions(tree, root, standard);
    // The questions must be in the tree before this, as stored answers are looked up there by
    // number. The tree is re-evaluated last, with the restored selection in place.
    RestoreAnswers(tree);
    tree.Reevaluate(nullptr);
}

void TL4Module::RestoreAnswers(TTrvMdl &tree)
{
    const TXMLTag *doc = m_node ? m_node->TrXml.get() : nullptr;
    TXMLNode *root = doc ? doc->FindRoot() : nullptr;
    if (!root)
        return;
    for (TXMLNode *n = doc->GetNode(root, {kL4Block}); n; n = doc->NextNode(n)) {
        TTrMdlObj *a = FindAnswer(tree, doc->ReadInteger(n, QStringLiteral("%question_no")),
                                  doc->ReadInteger(n, QStringLiteral("%answer_no")));
        // An answer that the current standard no longer has is skipped, and its stored element
        // stays until StoreAnswers rewrites the block.
        if (!a)
            continue;
        a->Selected = true;
        // The input method comes from the tree's answer and not from the stored element. An
        // entered number or text replaces the answer's name, so the caption is made after it.
        if (a->InputMethod == QLatin1String("3"))
            a->Name = doc->ReadString(n, QStringLiteral("%answer_num"));
        else if (a->InputMethod == QLatin1String("4"))
            a->Name = doc->ReadString(n, QStringLiteral("%answer_moji"));
        a->Caption = tree.MakeCaption(*a);
    }
}

TTrMdlObj *TL4Module::FindAnswer(const TTrvMdl &tree, int question, int answer)
{
    const TMdlNode *root = tree.Root();
    if (!root)
        return nullptr;
    // Looks only at the questions directly under the root. The first one with the number decides;
    // if it lacks the answer, the search ends with null.
    for (const auto &q : root->Children) {
        if (!q->Obj || q->Obj->Number != question)
            continue;
        for (TTrMdlObj *a : q->Obj->Children)
            if (a->Number == answer)
                return a;
        return nullptr;
    }
    return nullptr;
}

// Needs a node from an earlier Setup, as the pointer is used without a test.
void TL4Module::StoreAnswers(const TTrvMdl &tree)
{
    if (!m_node->TrXml)
        m_node->TrXml = std::make_unique<TXMLTag>();
    TXMLTag &doc = *m_node->TrXml;
    TXMLNode *root = doc.ForceRoot();
    // All old elements go first, so answers that are no longer selected do not linger. The first
    // one is fetched anew each round because the previous one has just been deleted.
    while (TXMLNode *old = doc.GetNode(root, {kL4Block}))
        doc.DeleteNode(old);
    const QString code = L4ProductivityCode(*m_node, true);
    QString kika;
    int sequence = 0;
    for (const TTrMdlObj *a : tree.SelectedAnswers()) {
        const TTrMdlObj *q = a->Parent;
        const QString method = a->InputMethod;
        TXMLNode *n = doc.AddNode(root, {kL4Block});
        doc.WriteString(n, code, QStringLiteral("%bugakari_code"));
        doc.WriteInteger(n, ++sequence, QStringLiteral("%sequence_no"));
        doc.WriteInteger(n, q ? q->Number : 0, QStringLiteral("%question_no"));
        doc.WriteString(n, q ? q->Name : QString(), QStringLiteral("%question_name"));
        doc.WriteString(n, a->QuestionKind, QStringLiteral("%question_kind"));
        doc.WriteString(n, method, QStringLiteral("%input_method"));
        doc.WriteInteger(n, a->Number, QStringLiteral("%answer_no"));
        // The name goes into one of three fields by input method: answer_name for lists,
        // answer_num for "3", answer_moji for "4". The other two are written empty, and
        // RestoreAnswers reads the last two back by the same methods.
        doc.WriteString(n, IsListMethod(method) ? a->Name : QString(),
                        QStringLiteral("%answer_name"));
        doc.WriteString(n, method == QLatin1String("3") ? a->Name : QString(),
                        QStringLiteral("%answer_num"));
        doc.WriteString(n, method == QLatin1String("4") ? a->Name : QString(),
                        QStringLiteral("%answer_moji"));
        doc.WriteStringOrDelete(n, Trimmed(a->Tani).isEmpty() ? QString() : a->Tani,
                                QStringLiteral("%answer_tani"));
        doc.WriteString(n, a->QuestionKind == QLatin1String("6") ? a->SekouTankaCode : QString(),
                        QStringLiteral("%answer_code"));
        // Non-empty answers of kind "5" are joined with blanks in selection order, with the unit
        // added only to entered numbers: "A" followed by 5 with unit m gives "A 5m".
        if (a->QuestionKind == QLatin1String("5") && !a->Name.isEmpty()) {
            if (!kika.isEmpty())
                kika += QLatin1Char(' ');
            kika += method == QLatin1String("3") ? a->Name + a->Tani : a->Name;
        }
    }
    m_node->TrKika = kika;
}

// When the row is not found, the node keeps the settings it has.
bool ReloadL4NodeSettings(TDbTblTool &tool, TTrObj &node)
{
    TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
    rows->SelectIndex(0);
    if (!rows->FindKey({node.TrNo}))
        return false;
    rows->ReadRecord();
    if (!node.TrXml)
        node.TrXml = std::make_unique<TXMLTag>();
    node.TrXml->SetTagText(rows->GetString(trwTREESANSIKI));
    return true;
}

// Saves the specification and the settings together, so StoreAnswers should have updated both in
// the node before. A node without a document stores an empty text.
bool StoreL4Node(TDbTblTool &tool, const TTrObj &node)
{
    TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
    rows->SelectIndex(0);
    if (!rows->FindKey({node.TrNo}))
        return false;
    rows->ReadRecord();
    rows->Edit();
    rows->SetString(trwMSYOKIKA, node.TrKika);
    rows->SetString(trwTREESANSIKI, node.TrXml ? node.TrXml->GetTagText() : QString());
    rows->Post();
    return true;
}

// ---------------------------------------------------------------- hand-over

void TransferL4Answers(int systemKubn, const QString &jichitaiCode, const QString &applyYmd,
                       const QStringList &lines, const std::vector<TVstNode *> &rowNodes,
                       const TTrObj *node, TDbTblTool &tool)
{
    const QString code = node ? L4ProductivityCode(*node, true) : QString();
    const TRecMBA *standard =
        code.isEmpty() ? nullptr
                       : StandardAt(tool, systemKubn, jichitaiCode, code, ToMasterYmd(applyYmd));
    // One engine holds the level-4 answers for the whole call, the other is the work engine for
    // the child entries. The answers are evaluated first because the link conditions read them.
    TRPModule e;
    TRPModule h;
    THItems children;
    Extended result = 0;
    if (!lines.isEmpty())
        Evaluate(e, lines, result);
    if (standard)
        AddChildLinkLines(e, *standard, children, QStringLiteral("P"));
    for (int i = 0; i < children.Count(); ++i)
        EvaluateChildEntry(e, h, *children.GetItem(i));
    for (TVstNode *rowNode : rowNodes) {
        TSbtItem *item = rowNode ? rowNode->DataAs<TSbtItem>() : nullptr;
        if (!item)
            continue;
        TXMLTag &doc = ItemSettings(*item);
        TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blst_data")});
        // Only entries with a blank order are handed down; links with an order are collected but
        // not used here.
        if (const THItem *entry = children.Find(item->Sub.Code, QString())) {
            std::set<std::pair<int, int>> answers; // (question, answer), each pair once
            for (int v = 0; v < entry->Variables.Count(); ++v) {
                const TRPItem *var = entry->Variables.GetItem(v);
                QString text;
                TRPCore::ValueText(var, text);
                answers.emplace(StrToIntSafe(var->Name()), StrToIntSafe(text));
            }
            std::set<int> questions;
            for (const auto &[q, a] : answers)
                questions.insert(q);
            // Only answers to the preset questions are removed, so the row's answers to other
            // questions survive. The next element is fetched before the deletion, since a deleted
            // one could no longer lead to it.
            for (TXMLNode *n = doc.GetNode(block, {QStringLiteral("%blst_jyoken")}); n;) {
                TXMLNode *next = doc.NextNode(n);
                if (questions.count(doc.ReadInteger(n, QStringLiteral("%st_j"))))
                    doc.DeleteNode(n);
                n = next;
            }
            for (const auto &[q, a] : answers) {
                TXMLNode *n = doc.AddNode(block, {QStringLiteral("%blst_jyoken")});
                doc.WriteInteger(n, q, QStringLiteral("%st_j"));
                doc.WriteInteger(n, a, QStringLiteral("%st_a"));
            }
        }
        // Done for every row with an item, even if no child link matched it, both on the item and
        // in its document.
        SetItemConditionStatus(*item, 0);
        doc.WriteString(block, QStringLiteral("0"), QStringLiteral("%st_jsts"));
    }
}

} // namespace zq
