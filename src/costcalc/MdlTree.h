#pragma once
// The condition tree of a module (a productivity standard, the level-4 and level-6 condition
// dialogs): the module as root, its numbered questions and their answers. Whether a question
// or an answer applies is its condition evaluated over the answers given so far; the tree keeps
// every object's state, the nodes that show them (answer nodes come and go with the display
// mode) and the colours and state images of the nodes. An item model for a tree view.
#include "costcalc/RPModule.h"
#include "foundation/ZQTypes.h"

#include <QAbstractItemModel>
#include <QColor>
#include <functional>
#include <memory>
#include <vector>

namespace zq {

struct TTrMdlObj
{
    bool Applicable = false;
    bool Active = false; // a question: the open one; an answer: it can be chosen
    bool Selected = false;
    quint8 Kind = 0; // 0 root, 1 question, 2 answer
    qint16 Number = -1;
    QString QuestionKind; // "4" red, "5" green (規格), "6" answers show their package code
    QString InputMethod;  // "1" one answer, "2" several, "3" a number, "4" a text
    QString HissuSentaku;
    QString Jyoken; // condition; empty: always applies
    QString SekouTankaCode;
    QString Name; // for number and text answers the value entered
    QString Tani;
    QString Caption;
    Extended AnswerNum = 0;
    QString StandardValue, MinValue, MaxValue;
    TTrMdlObj *Parent = nullptr;
    std::vector<TTrMdlObj *> Children;
};

// A node of the tree: the object it shows and its state image (-1 none).
struct TMdlNode
{
    TTrMdlObj *Obj = nullptr;
    TMdlNode *Parent = nullptr;
    std::vector<std::unique_ptr<TMdlNode>> Children;
    int StateImage = -1;
};

// What the hosting dialog does for the tree.
class IMdlTreeHost
{
public:
    virtual ~IMdlTreeHost() = default;
    // Disabled while the nodes are rebuilt; afterwards expanded fully.
    virtual void SetHostEnabled(bool enabled) = 0;
    virtual void ExpandAll() = 0;
    // The entry of a number or text answer; true on OK (the answer's name and caption set).
    virtual bool EditAnswer(TTrMdlObj &answer) = 0;
    // The node was made the selected one.
    virtual void NodeSelected(TMdlNode *) {}
    virtual void MakeVisible(TMdlNode *) {}
};

class TTrvMdl : public QAbstractItemModel
{
public:
    explicit TTrvMdl(QObject *parent = nullptr);
    ~TTrvMdl() override;

    void SetHost(IMdlTreeHost *host) { m_host = host; }

    void Clear();
    // A root (no parent) or question gets a node, which is returned; an answer only joins its
    // question's objects (nullptr).
    TMdlNode *AddItem(TMdlNode *parent, quint8 kind, qint16 number, const QString &questionKind,
                      const QString &inputMethod, const QString &hissuSentaku,
                      const QString &condition, const QString &unitPriceCode, const QString &name,
                      const QString &unit, Extended answerNum, const QString &standard,
                      const QString &minimum, const QString &maximum);
    QString MakeCaption(const TTrMdlObj &obj) const;
    // 0: questions "Q"nn; 1: "J"nn and only questions of kind "5" open; 2: "J"nn. Then the
    // root and the first question are selected and clicked.
    void SetMode(int mode);
    int Mode() const { return m_mode; }
    // 1: every answer is shown; 0: outside the open question only the selected ones.
    void SetShowAll(int showAll);
    int ShowAll() const { return m_showAll; }
    // True only when a value entry was cancelled.
    bool ClickNode(TMdlNode *node);
    // Every question after Question (all for nullptr): applicability, captions, selections.
    void Reevaluate(TMdlNode *question);
    bool IsApplicable(const TTrMdlObj &obj);

    TMdlNode *Root() const { return m_rootNode.get(); }
    TMdlNode *OpenQuestion() const;
    QString OpenQuestionCaption() const;
    // The next node in tree order after Node that is an applicable question.
    TMdlNode *NextApplicableQuestion(TMdlNode *node) const;
    bool HasSelectedAnswer(const TMdlNode *question) const;
    void DeselectAnswers(TMdlNode *question);
    QColor NodeColor(const TMdlNode *node) const;
    QColor NodeFontColor(const TMdlNode *node) const;
    // The colour of an object's text; Force ignores the dimming of inactive objects.
    static QColor ItemFontColor(const TTrMdlObj *obj, bool force);
    void UpdateStateImages(TMdlNode *node = nullptr);

    // Every applicable question has a selected answer.
    bool AllAnswered() const;
    // The selected answers that have nodes, in tree order.
    std::vector<TTrMdlObj *> SelectedAnswerNodes() const;
    // Every selected answer, shown or not, in question order.
    std::vector<TTrMdlObj *> SelectedAnswers() const;

    // The selected node (the tree view's current one).
    TMdlNode *Selected() const { return m_selected; }
    void SetSelected(TMdlNode *node);
    // Every node in depth-first order; the first node (the root) or nullptr.
    std::vector<TMdlNode *> Nodes() const;
    TMdlNode *FirstNode() const { return m_rootNode.get(); }
    // The objects in the order added.
    const std::vector<std::unique_ptr<TTrMdlObj>> &Objects() const { return m_objects; }

    // ---- item model
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QModelIndex IndexOf(const TMdlNode *node) const;
    static TMdlNode *NodeOf(const QModelIndex &index);

private:
    class TRebuildFrame;
    void CloseQuestions(TMdlNode *node);
    void PruneAnswers(TMdlNode *question);
    void PruneAllAnswers();
    void ShowAnswers(TMdlNode *question);
    void ShowAllAnswers();
    void ShowSelectedAnswers(TMdlNode *question);
    void ShowSelectedAnswersAfter(TMdlNode *question);
    void ActivateAnswers(TMdlNode *question);
    void UpdateStateImage(TMdlNode *node);
    // Deletes the answer nodes of a question that Keep refuses.
    void RemoveAnswerNodes(TMdlNode *question, const std::function<bool(TTrMdlObj *)> &keep);
    void AddAnswerNode(TMdlNode *question, TTrMdlObj *answer);
    bool ClickAnswer(TMdlNode *node, bool &cancelled);
    std::vector<TMdlNode *> QuestionNodesAfter(TMdlNode *question) const;

    IMdlTreeHost *m_host = nullptr;
    int m_mode = 0;
    int m_showAll = 0;
    std::vector<std::unique_ptr<TTrMdlObj>> m_objects;
    std::unique_ptr<TMdlNode> m_rootNode;
    TMdlNode *m_selected = nullptr;
    int m_frames = 0;
    TRPModule m_engine;
    TRPItems m_tokens;
    TRPLines m_lines;
    QStringList m_formula;
};

} // namespace zq

namespace zq {

// The text a number or text answer's entry opens with: a number answer's value or else its
// standard value, normalised; a text answer's value.
QString MdlEntryInitialText(const TTrMdlObj &answer);
// Takes an entry into the answer (a number answer normalised, its caption with the unit).
// Refused with the range message, the answer unchanged, when the value lies outside a bound
// that is set; empty on success.
QString ApplyMdlEntry(TTrMdlObj &answer, const QString &entry);

} // namespace zq
