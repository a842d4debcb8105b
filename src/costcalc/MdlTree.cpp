/*
 * Runs a questionnaire whose answers decide which later questions and answers apply. Each item
 * lives as an object in m_objects until Clear, while tree nodes only point at objects, so answer
 * nodes can be deleted and rebuilt without losing state. A click enters through ClickNode, changes
 * the objects in ClickAnswer, lets Reevaluate judge the later questions, then rebuilds nodes and
 * state images. Structural changes run inside a TRebuildFrame, which turns them into one model
 * reset. Questions and answers start as not applicable, so Reevaluate must run over them before
 * any can be opened.
 */
#include "costcalc/MdlTree.h"

#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/StationText.h"

#include <algorithm>

namespace zq {

namespace {

bool IsListMethod(const QString &method)
{
    return method == QLatin1String("1") || method == QLatin1String("2");
}

bool IsValueMethod(const QString &method)
{
    return method == QLatin1String("3") || method == QLatin1String("4");
}

// Collects depth first, parent before children. A null start adds nothing, so callers can pass the
// root of an empty tree.
void Walk(TMdlNode *node, std::vector<TMdlNode *> &out)
{
    if (!node)
        return;
    out.push_back(node);
    for (auto &c : node->Children)
        Walk(c.get(), out);
}

// Climbs from node towards the root. A node counts as containing itself, and a null node is
// contained in nothing.
bool Contains(const TMdlNode *outer, const TMdlNode *node)
{
    for (; node; node = node->Parent)
        if (node == outer)
            return true;
    return false;
}

} // namespace

// Every change of the nodes runs inside one: the host is disabled, the views are reset
// afterwards and the tree expanded, also when an exception passes.
class TTrvMdl::TRebuildFrame
{
public:
    explicit TRebuildFrame(TTrvMdl &tree)
        : m_tree(tree)
    {
        // Frames nest, and only the outermost one resets the model. In ClickNode the counter goes
        // to 1, Reevaluate's own frame takes it to 2 and back to 1 without effect, and the reset
        // ends when ClickNode's frame closes.
        if (m_tree.m_frames++ > 0)
            return;
        if (m_tree.m_host)
            m_tree.m_host->SetHostEnabled(false);
        m_tree.beginResetModel();
    }
    ~TRebuildFrame()
    {
        if (--m_tree.m_frames > 0)
            return;
        // The reset has to end before the host expands or selects, because both need indexes of
        // the rebuilt tree and a reset makes a view forget its expansion and current item.
        m_tree.endResetModel();
        if (m_tree.m_host) {
            m_tree.m_host->SetHostEnabled(true);
            m_tree.m_host->ExpandAll();
            // SetSelected stays silent inside a frame and RemoveAnswerNodes may have moved the
            // selection, so the host learns the final node here.
            m_tree.m_host->NodeSelected(m_tree.m_selected);
        }
    }

private:
    TTrvMdl &m_tree;
};

TTrvMdl::TTrvMdl(QObject *parent)
    : QAbstractItemModel(parent)
{
}

TTrvMdl::~TTrvMdl() = default;

void TTrvMdl::Clear()
{
    TRebuildFrame frame(*this);
    // The selection is dropped before the nodes it points into, and the nodes before the objects
    // they point to. When the frame closes, the host is told that nothing is selected.
    m_selected = nullptr;
    m_rootNode.reset();
    m_objects.clear();
}

TMdlNode *TTrvMdl::AddItem(TMdlNode *parent, quint8 kind, qint16 number,
                           const QString &questionKind, const QString &inputMethod,
                           const QString &hissuSentaku, const QString &condition,
                           const QString &unitPriceCode, const QString &name, const QString &unit,
                           Extended answerNum, const QString &standard, const QString &minimum,
                           const QString &maximum)
{
    auto owned = std::make_unique<TTrMdlObj>();
    TTrMdlObj *obj = owned.get();
    obj->Kind = kind;
    obj->Number = number;
    obj->QuestionKind = questionKind;
    obj->InputMethod = inputMethod;
    obj->HissuSentaku = hissuSentaku;
    // IsApplicable takes an empty condition as always true, so trimming makes a condition of
    // nothing but blanks behave the same way.
    obj->Jyoken = TrimChars(condition, kBlanks);
    obj->SekouTankaCode = unitPriceCode;
    obj->Name = name;
    obj->Tani = unit;
    obj->AnswerNum = answerNum;
    obj->StandardValue = standard;
    obj->MinValue = minimum;
    obj->MaxValue = maximum;
    obj->Caption = MakeCaption(*obj);
    // Links the objects, not the nodes. This list is how an answer is found while it has no node.
    if (parent && parent->Obj) {
        obj->Parent = parent->Obj;
        parent->Obj->Children.push_back(obj);
    }
    // The root applies and is active from the start. Other kinds keep both flags false until
    // Reevaluate and ClickNode set them.
    if (kind == 0) {
        obj->Applicable = true;
        obj->Active = true;
    }
    // Moving the unique_ptr leaves the object where it is, so obj and the links made above stay
    // valid, also when the vector grows.
    m_objects.push_back(std::move(owned));
    // An answer leaves before the frame, so adding one causes no reset. Its node is made later by
    // ShowAnswers or ShowSelectedAnswers.
    if (kind > 1)
        return nullptr;
    TRebuildFrame frame(*this);
    auto node = std::make_unique<TMdlNode>();
    node->Obj = obj;
    TMdlNode *out = node.get();
    if (parent) {
        node->Parent = parent;
        parent->Children.push_back(std::move(node));
    } else if (!m_rootNode) {
        m_rootNode = std::move(node);
    } else {
        // One root: a second top-level node goes below it.
        node->Parent = m_rootNode.get();
        m_rootNode->Children.push_back(std::move(node));
    }
    return out;
}

QString TTrvMdl::MakeCaption(const TTrMdlObj &obj) const
{
    QString text;
    switch (obj.Kind) {
    case 0:
        return obj.Name;
    case 1:
        // The number is padded to two digits: question 3 named X reads "Q03 X" in mode 0 and "J03
        // X" in the other modes.
        return (m_mode == 0 ? QStringLiteral("Q") : QStringLiteral("J")) +
               QStringLiteral("%1 ").arg(obj.Number, 2, 10, QLatin1Char('0')) + obj.Name;
    default:
        // A list answer shows its number and name, a number answer its value and unit. Number 2,
        // name A and code X1 under question kind "6" give "2 A [X1]"; value 12 with unit m gives
        // "12 m".
        if (IsListMethod(obj.InputMethod))
            text = QString::number(obj.Number) + QLatin1Char(' ') + obj.Name;
        else if (obj.InputMethod == QLatin1String("3"))
            text = obj.Tani.isEmpty() ? obj.Name : obj.Name + QLatin1Char(' ') + obj.Tani;
        else if (obj.InputMethod == QLatin1String("4"))
            text = obj.Name;
        if (obj.QuestionKind == QLatin1String("6") && !obj.SekouTankaCode.isEmpty())
            text += QStringLiteral(" [") + obj.SekouTankaCode + QLatin1Char(']');
        return text;
    }
}

void TTrvMdl::SetMode(int mode)
{
    m_mode = mode;
    if (!m_rootNode)
        return;
    // Clicking the root first closes whatever is open, so the first question starts from a closed
    // tree. Question nodes survive that click, as only answer nodes are pruned.
    SetSelected(m_rootNode.get());
    ClickNode(m_rootNode.get());
    if (!m_rootNode->Children.empty()) {
        SetSelected(m_rootNode->Children.front().get());
        ClickNode(m_selected);
    }
}

void TTrvMdl::SetShowAll(int showAll)
{
    m_showAll = showAll;
    if (!m_rootNode)
        return;
    SetSelected(m_rootNode.get());
    ClickNode(m_rootNode.get());
    {
        // The inner block ends the frame before the first question is selected; inside it
        // SetSelected would not notify the host.
        TRebuildFrame frame(*this);
        if (showAll == 1)
            ShowAllAnswers();
        else
            ShowSelectedAnswersAfter(nullptr);
        UpdateStateImages();
    }
    if (!m_rootNode->Children.empty()) {
        SetSelected(m_rootNode->Children.front().get());
        ClickNode(m_selected);
    }
}

bool TTrvMdl::ClickNode(TMdlNode *node)
{
    if (!node || !node->Obj)
        return false;
    TTrMdlObj *obj = node->Obj;
    if (obj->Kind == 0) {
        TRebuildFrame frame(*this);
        // Closing comes before pruning because CloseQuestions reaches answers through their nodes.
        // An answer whose node went first would stay active.
        CloseQuestions(m_rootNode.get());
        if (m_showAll == 0)
            PruneAllAnswers();
        UpdateStateImages();
        return false;
    }
    if (obj->Kind == 1) {
        const bool mayOpen = m_mode != 1 || obj->QuestionKind == QLatin1String("5");
        // Clicking the open question again does nothing, nor does one that does not apply. In mode
        // 1 only kind "5" opens.
        if (obj->Active || !obj->Applicable || !mayOpen)
            return false;
        TRebuildFrame frame(*this);
        CloseQuestions(m_rootNode.get());
        if (m_showAll == 0) {
            PruneAllAnswers();
            // Must come after the pruning, which would cut this question's list down to its
            // selected answers again.
            ShowAnswers(node);
        }
        obj->Active = true;
        // Works on nodes, so the answers must be shown by now. The state images come last because
        // they read the flags set here and fresh nodes start at -1.
        ActivateAnswers(node);
        UpdateStateImages();
        return false;
    }
    bool cancelled = false;
    TMdlNode *question = node->Parent;
    if (obj->Applicable && obj->Active && ClickAnswer(node, cancelled)) {
        TRebuildFrame frame(*this);
        // Only the questions below the answered one are judged again and rebuilt. The answered
        // question keeps its nodes, so its open list and the clicked node survive.
        Reevaluate(question);
        if (m_showAll == 0)
            ShowSelectedAnswersAfter(question);
        UpdateStateImages();
    }
    // Also reached when the answer could not be chosen or the entry was cancelled.
    if (m_host && question)
        m_host->MakeVisible(question);
    return cancelled;
}

// True when the answers changed.
bool TTrvMdl::ClickAnswer(TMdlNode *node, bool &cancelled)
{
    TTrMdlObj *obj = node->Obj;
    TMdlNode *question = node->Parent;
    // Picking the answer that is already selected reports no change, which spares the
    // reevaluation.
    const auto selectAlone = [&] {
        if (obj->Selected)
            return false;
        DeselectAnswers(question);
        obj->Selected = true;
        return true;
    };
    // Answer 0 of a multiple choice excludes the others, so it is handled like a single choice.
    if (obj->InputMethod == QLatin1String("1") ||
        (obj->InputMethod == QLatin1String("2") && obj->Number == 0))
        return selectAlone();
    if (obj->InputMethod == QLatin1String("2")) {
        // The first node is taken as answer 0. An open question shows its full list, so nothing is
        // missing from the children here.
        TTrMdlObj *first =
            question && !question->Children.empty() ? question->Children.front()->Obj : nullptr;
        if (obj->Selected) {
            obj->Selected = false;
            // A multiple choice never ends up empty by a click. With 2 and 3 selected, a click on
            // 3 leaves 2; a further click on 2 leaves none, so the first answer is selected
            // instead.
            if (first && !HasSelectedAnswer(question))
                first->Selected = true;
        } else {
            if (first && first->Selected)
                first->Selected = false;
            obj->Selected = true;
        }
        return true;
    }
    // Number and text answers are edited by the host, which writes into the object itself.
    // Selected is not touched here; Reevaluate sets it. Having no host counts as a cancelled
    // entry.
    if (!m_host || !m_host->EditAnswer(*obj)) {
        cancelled = true;
        return false;
    }
    return true;
}

bool TTrvMdl::IsApplicable(const TTrMdlObj &obj)
{
    if (obj.Jyoken.isEmpty())
        return true;
    // Builds a small program: one assignment per given answer, then the condition as the last
    // line. Answer 2 of question 3 gives "#!J03=2", and a multiple choice adds one line for each
    // selected answer. The buffers are members reused by every call, so they are cleared first.
    m_formula.clear();
    for (const auto &q : m_objects) {
        if (q->Kind != 1)
            continue;
        for (const TTrMdlObj *a : q->Children) {
            if (IsListMethod(a->InputMethod)) {
                // The answer 0 "計上しない" of a multiple choice says nothing.
                const bool counts = a->InputMethod == QLatin1String("1") || a->Number > 0;
                if (a->Selected && counts)
                    m_formula << QString::asprintf("#!J%.2d=%d", int(q->Number), int(a->Number));
            } else if (!a->Name.isEmpty()) {
                // A value answer takes part as soon as it has a Name; its Selected flag is not
                // asked.
                m_formula << QString::asprintf("#!J%.2d=", int(q->Number)) + a->Name;
            }
        }
    }
    m_formula << QStringLiteral("!ANS=IF(%1,1,0)").arg(obj.Jyoken);
    m_engine.ClearVariables();
    m_engine.Tokenize(m_formula, m_tokens, false);
    m_lines.Clear();
    // A condition that does not compile never holds.
    if (m_engine.Compile(m_tokens, m_lines) != 0)
        return false;
    Extended result = 0;
    const int code = m_engine.Calculate(m_tokens, m_lines, result);
    // A calculation error counts like a condition that does not hold.
    return code == 0 && result == 1;
}

void TTrvMdl::Reevaluate(TMdlNode *question)
{
    TRebuildFrame frame(*this);
    // Tree order matters: IsApplicable reads the selections, so those cleared in one question
    // already count when the next is judged. If question 2 drops out, a list choice made there no
    // longer supplies a J02 line for question 3.
    for (TMdlNode *qn : QuestionNodesAfter(question)) {
        TTrMdlObj *q = qn->Obj;
        q->Applicable = IsApplicable(*q);
        for (TTrMdlObj *a : q->Children) {
            a->Applicable = IsApplicable(*a);
            a->Caption = MakeCaption(*a);
        }
        if (!q->Applicable) {
            for (TTrMdlObj *a : q->Children)
                a->Selected = false;
            continue;
        }
        for (TTrMdlObj *a : q->Children)
            if (!a->Applicable)
                a->Selected = false;
        const bool any = std::any_of(q->Children.begin(), q->Children.end(),
                                     [](const TTrMdlObj *a) { return a->Selected; });
        // A value question gets its first applicable answer selected by itself, since a click on
        // such an answer only edits it. A list question stays unanswered until the user picks.
        if (!any && IsValueMethod(q->InputMethod)) {
            auto first = std::find_if(q->Children.begin(), q->Children.end(),
                                      [](const TTrMdlObj *a) { return a->Applicable; });
            if (first != q->Children.end())
                (*first)->Selected = true;
        }
    }
}

std::vector<TMdlNode *> TTrvMdl::QuestionNodesAfter(TMdlNode *question) const
{
    std::vector<TMdlNode *> out;
    if (!m_rootNode)
        return out;
    // The flag is raised after the test, so the given question is left out. A node that is not
    // directly below the root gives an empty list.
    bool after = question == nullptr;
    for (auto &c : m_rootNode->Children) {
        if (after && c->Obj && c->Obj->Kind == 1)
            out.push_back(c.get());
        if (c.get() == question)
            after = true;
    }
    return out;
}

TMdlNode *TTrvMdl::OpenQuestion() const
{
    if (!m_rootNode)
        return nullptr;
    // ClickNode closes all questions before opening one, so the first hit is the only one.
    for (auto &c : m_rootNode->Children)
        if (c->Obj && c->Obj->Kind == 1 && c->Obj->Active)
            return c.get();
    return nullptr;
}

QString TTrvMdl::OpenQuestionCaption() const
{
    const TMdlNode *q = OpenQuestion();
    return q ? q->Obj->Caption : QString();
}

TMdlNode *TTrvMdl::NextApplicableQuestion(TMdlNode *node) const
{
    if (!node)
        return nullptr;
    // The start may also be an answer node, in which case the search goes on with the questions
    // behind it. A node outside the tree gives nullptr.
    const std::vector<TMdlNode *> all = Nodes();
    auto it = std::find(all.begin(), all.end(), node);
    if (it == all.end())
        return nullptr;
    for (++it; it != all.end(); ++it)
        if ((*it)->Obj && (*it)->Obj->Kind == 1 && (*it)->Obj->Applicable)
            return *it;
    return nullptr;
}

bool TTrvMdl::HasSelectedAnswer(const TMdlNode *question) const
{
    if (!question)
        return false;
    // Looks at nodes only, so an answer that is not shown is not seen. AllAnswered asks the
    // objects instead.
    return std::any_of(question->Children.begin(), question->Children.end(),
                       [](const auto &c) { return c->Obj && c->Obj->Selected; });
}

void TTrvMdl::DeselectAnswers(TMdlNode *question)
{
    if (!question)
        return;
    // Reaches only answers that have nodes; a hidden answer would keep its selection.
    for (auto &c : question->Children)
        if (c->Obj)
            c->Obj->Selected = false;
}

QColor TTrvMdl::NodeColor(const TMdlNode *node) const
{
    const TTrMdlObj *obj = node ? node->Obj : nullptr;
    if (obj && obj->Kind == 1 && obj->Active)
        return QColor(0, 255, 255);
    return QColor(); // the window colour
}

QColor TTrvMdl::NodeFontColor(const TMdlNode *node) const
{
    return ItemFontColor(node ? node->Obj : nullptr, false);
}

QColor TTrvMdl::ItemFontColor(const TTrMdlObj *obj, bool force)
{
    if (!obj)
        return QColor();
    if (obj->Kind == 0)
        return QColor(Qt::black);
    // Dimming is tested before the question kinds, so red and green appear only on active objects
    // or with force.
    if (!obj->Active && !force)
        return QColor(0x80, 0x80, 0x80);
    if (obj->QuestionKind == QLatin1String("4"))
        return QColor(255, 0, 0);
    if (obj->QuestionKind == QLatin1String("5"))
        return QColor(0, 0x80, 0);
    return QColor(); // the window-text colour
}

void TTrvMdl::UpdateStateImages(TMdlNode *node)
{
    std::vector<TMdlNode *> nodes;
    Walk(node ? node : m_rootNode.get(), nodes);
    for (TMdlNode *n : nodes)
        UpdateStateImage(n);
    // Inside a frame the closing reset refreshes the views, so no signal is sent.
    if (m_frames == 0 && !nodes.empty())
        Q_EMIT dataChanged(IndexOf(nodes.front()), IndexOf(nodes.back()));
}

void TTrvMdl::UpdateStateImage(TMdlNode *node)
{
    const TTrMdlObj *obj = node->Obj;
    node->StateImage = -1;
    if (!obj || obj->Kind != 2 || !IsListMethod(obj->InputMethod))
        return;
    // Single choices use 1 to 6 and multiple choices the same six states shifted to 7 to 12. An
    // applicable, active, selected answer gives 1, or 1 + 6 = 7 in a multiple choice. Questions
    // and value answers keep -1.
    int index = 0;
    if (!obj->Applicable)
        index = obj->Active ? 5 : 6;
    else if (obj->Active)
        index = obj->Selected ? 1 : 3;
    else
        index = obj->Selected ? 2 : 4;
    node->StateImage = obj->InputMethod == QLatin1String("2") ? index + 6 : index;
}

bool TTrvMdl::AllAnswered() const
{
    for (const auto &o : m_objects) {
        if (o->Kind != 1 || !o->Applicable)
            continue;
        // An applicable question without any answers counts as unanswered, while a tree without
        // applicable questions counts as complete.
        if (std::none_of(o->Children.begin(), o->Children.end(),
                         [](const TTrMdlObj *a) { return a->Selected; }))
            return false;
    }
    return true;
}

std::vector<TTrMdlObj *> TTrvMdl::SelectedAnswerNodes() const
{
    std::vector<TTrMdlObj *> out;
    for (TMdlNode *n : Nodes())
        if (n->Obj && n->Obj->Kind == 2 && n->Obj->Selected)
            out.push_back(n->Obj);
    return out;
}

std::vector<TTrMdlObj *> TTrvMdl::SelectedAnswers() const
{
    std::vector<TTrMdlObj *> out;
    for (const auto &o : m_objects)
        if (o->Kind == 1)
            for (TTrMdlObj *a : o->Children)
                if (a->Selected)
                    out.push_back(a);
    return out;
}

void TTrvMdl::SetSelected(TMdlNode *node)
{
    m_selected = node;
    // Within a frame the notice is left to the frame's destructor, when the views can use the node
    // again.
    if (m_host && m_frames == 0)
        m_host->NodeSelected(node);
}

std::vector<TMdlNode *> TTrvMdl::Nodes() const
{
    std::vector<TMdlNode *> out;
    Walk(m_rootNode.get(), out);
    return out;
}

// ---------------------------------------------------------------- node operations

void TTrvMdl::CloseQuestions(TMdlNode *node)
{
    if (!node)
        return;
    // The node passed in keeps its own flag, so the root stays active. The recursion clears the
    // answers as well as the questions.
    for (auto &c : node->Children) {
        if (c->Obj)
            c->Obj->Active = false;
        CloseQuestions(c.get());
    }
}

void TTrvMdl::RemoveAnswerNodes(TMdlNode *question, const std::function<bool(TTrMdlObj *)> &keep)
{
    // Deletes nodes only; the objects keep their state. No row signals are sent, so callers must
    // hold a TRebuildFrame.
    auto &list = question->Children;
    for (auto it = list.begin(); it != list.end();) {
        if (keep((*it)->Obj)) {
            ++it;
            continue;
        }
        // Moves the selection up to the question before the node dies, otherwise m_selected would
        // point at freed memory.
        if (Contains(it->get(), m_selected))
            m_selected = question;
        it = list.erase(it);
    }
}

void TTrvMdl::AddAnswerNode(TMdlNode *question, TTrMdlObj *answer)
{
    auto node = std::make_unique<TMdlNode>();
    node->Obj = answer;
    node->Parent = question;
    question->Children.push_back(std::move(node));
}

void TTrvMdl::PruneAnswers(TMdlNode *question)
{
    // Can only drop nodes. A selected answer without a node does not come back this way;
    // ShowSelectedAnswers does that.
    RemoveAnswerNodes(question, [](TTrMdlObj *a) { return a && a->Selected; });
}

void TTrvMdl::PruneAllAnswers()
{
    for (TMdlNode *q : QuestionNodesAfter(nullptr))
        PruneAnswers(q);
}

void TTrvMdl::ShowAnswers(TMdlNode *question)
{
    // Starting from an empty list restores the order of the objects. Earlier pointers to this
    // question's answer nodes are invalid afterwards.
    RemoveAnswerNodes(question, [](TTrMdlObj *) { return false; });
    for (TTrMdlObj *a : question->Obj->Children)
        AddAnswerNode(question, a);
}

void TTrvMdl::ShowAllAnswers()
{
    for (TMdlNode *q : QuestionNodesAfter(nullptr))
        ShowAnswers(q);
}

void TTrvMdl::ShowSelectedAnswers(TMdlNode *question)
{
    // Rebuilds from the objects because Reevaluate may have selected an answer that had no node.
    RemoveAnswerNodes(question, [](TTrMdlObj *) { return false; });
    for (TTrMdlObj *a : question->Obj->Children)
        if (a->Selected)
            AddAnswerNode(question, a);
}

void TTrvMdl::ShowSelectedAnswersAfter(TMdlNode *question)
{
    for (TMdlNode *q : QuestionNodesAfter(question))
        ShowSelectedAnswers(q);
}

void TTrvMdl::ActivateAnswers(TMdlNode *question)
{
    for (auto &c : question->Children)
        if (c->Obj)
            c->Obj->Active = c->Obj->Applicable;
}

// ---------------------------------------------------------------- item model

QModelIndex TTrvMdl::IndexOf(const TMdlNode *node) const
{
    // A null node gives the invalid index, which is also how the root reports that it has no
    // parent.
    if (!node)
        return {};
    if (!node->Parent)
        return createIndex(0, 0, const_cast<TMdlNode *>(node));
    const auto &siblings = node->Parent->Children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == node)
            return createIndex(int(i), 0, const_cast<TMdlNode *>(node));
    return {};
}

TMdlNode *TTrvMdl::NodeOf(const QModelIndex &index)
{
    // The index carries the raw node pointer, so it is usable only while that node lives. This is
    // why node changes go through a model reset.
    return index.isValid() ? static_cast<TMdlNode *>(index.internalPointer()) : nullptr;
}

QModelIndex TTrvMdl::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    // The model has a single top-level row, the root.
    if (!parent.isValid())
        return row == 0 && m_rootNode ? createIndex(0, 0, m_rootNode.get()) : QModelIndex();
    TMdlNode *p = NodeOf(parent);
    if (!p || row >= int(p->Children.size()))
        return {};
    return createIndex(row, 0, p->Children[size_t(row)].get());
}

QModelIndex TTrvMdl::parent(const QModelIndex &child) const
{
    const TMdlNode *n = NodeOf(child);
    return n ? IndexOf(n->Parent) : QModelIndex();
}

int TTrvMdl::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_rootNode ? 1 : 0;
    if (parent.column() != 0)
        return 0;
    const TMdlNode *p = NodeOf(parent);
    return p ? int(p->Children.size()) : 0;
}

int TTrvMdl::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TTrvMdl::data(const QModelIndex &index, int role) const
{
    const TMdlNode *n = NodeOf(index);
    if (!n || !n->Obj)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return n->Obj->Caption;
    case Qt::BackgroundRole: {
        const QColor c = NodeColor(n);
        // An invalid colour becomes an empty value, which leaves the choice to the view.
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor c = NodeFontColor(n);
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::UserRole:
        return n->StateImage;
    default:
        return {};
    }
}

} // namespace zq

namespace zq {

QString MdlEntryInitialText(const TTrMdlObj &answer)
{
    if (answer.InputMethod != QLatin1String("3"))
        return answer.Name;
    if (!answer.Name.isEmpty())
        return NormalizeNumText(answer.Name);
    if (!answer.StandardValue.isEmpty())
        return NormalizeNumText(answer.StandardValue);
    return QString();
}

QString ApplyMdlEntry(TTrMdlObj &answer, const QString &entry)
{
    const bool number = answer.InputMethod == QLatin1String("3");
    QString value = entry;
    // The caption is set here because Reevaluate renews only those of later questions. Value 12
    // with unit m gives "12 m", the same form as in MakeCaption.
    QString caption = entry;
    if (number) {
        value = entry.isEmpty() ? QString() : NormalizeNumText(entry);
        caption = answer.Tani.isEmpty() ? value : value + QLatin1Char(' ') + answer.Tani;
    }
    const Extended x = StrToFloatSafe(value);
    // The bounds themselves are allowed, and an empty bound is not checked. With 1 and 10 set, 10
    // passes and 12 is refused.
    const bool below = !answer.MinValue.isEmpty() && x < StrToFloatSafe(answer.MinValue);
    const bool above = !answer.MaxValue.isEmpty() && x > StrToFloatSafe(answer.MaxValue);
    if (below || above)
        return QStringLiteral("入力された数値が範囲にありません。\r\n\r\n%1～%2")
            .arg(answer.MinValue, answer.MaxValue);
    // Written only after the range check, so a refused entry leaves the old value and caption in
    // place.
    answer.Name = value;
    answer.Caption = caption;
    return QString();
}

} // namespace zq
