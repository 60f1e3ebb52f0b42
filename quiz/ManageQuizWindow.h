#pragma once

#include "myIconCanvas.h"

#include <QList>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QWidget>

class QGroupBox;
class WindowMenuBar;
class SqlConnection;
class QLabel;
class QPushButton;
class QRadioButton;

// A list of point names in which rows 0, 2, 4 and so on are tinted, also
// below the last row, so that the stripes run through the whole list. Each
// row carries the rowid of its point as its data.
class StripedListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit StripedListWidget(QWidget *parent = nullptr);
    static const QColor StripeColour;
    // The rowid that the row stands for, or -1.
    qint32 rowID(int row) const;
    // The rowids of the selected rows, in ascending row order.
    QList<qint32> selectedRowIDs() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The quiz editor: one named quiz at a time, filled and emptied channel by
// channel. Every change is stored as it is made. There is one editor,
// created on first use and afterwards only shown and hidden; it is not
// modal.
//
// The contents follow three rules: no point is in a quiz twice; a quiz that
// holds every ordinary point of a channel holds the channel's overview entry
// instead; and a quiz that holds a channel's overview entry holds nothing
// else of that channel.
class ManageQuizWindow : public QWidget, public myIconCanvasInterface {
    Q_OBJECT
public:
    // The single editor, created on first use.
    static ManageQuizWindow *instance();
    // The editor if one exists, without creating it.
    static ManageQuizWindow *existingInstance();
    ~ManageQuizWindow() override;

    // Fields.
    QString meridianDesignator;  // the channel whose points the available list offers
    QStringList pointsAvailable; // rowids of that channel's points not in the quiz
    QStringList pointsUsed;      // rowids of every point of the quiz, ascending
    qint32 quizID = 0;           // Quiz.id of the quiz shown; -1 when no quiz has the name

    // Controls, in creation order.
    QList<QPushButton *> ChannelButtons; // 0 to 14
    QLabel *QuizNameLabel = nullptr;
    QLabel *QuizNameLabel1 = nullptr;
    QLabel *QuizNameLabel11 = nullptr;
    StripedListWidget *availablePointsListbox = nullptr;
    StripedListWidget *usedPointsListbox = nullptr;
    QPushButton *AddToQuizButton = nullptr;
    QPushButton *RemoveItemButton = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *PushButton1 = nullptr;
    QPushButton *PushButton2 = nullptr;
    QPushButton *BevelButton1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QRadioButton *ImagesRadio = nullptr;
    QRadioButton *DescriptionsRadio = nullptr;

    // Handlers.
    void ChannelButtons_Action(int index);
    void availablePointsListbox_DoubleClick();
    void usedPointsListbox_DoubleClick();
    void AddToQuizButton_Action();
    void RemoveItemButton_Action();
    // "Delete Quiz": asks, then deletes the quiz with its points and hides.
    void PushButton1_Action();
    // "Save And Close": every change is stored already, so it only hides.
    void PushButton2_Action();
    // "Begin Quiz": hands over to the quiz window. A quiz without a point to
    // ask is not begun; the user is told to add points first.
    void BevelButton1_Action();

    // myIconCanvasInterface
    qint32 getBGHeight() override;
    qint32 getBGTopOffset(qint32 top) override;

    // Shows the quiz of that name with the channel "LU" chosen. A name that
    // no quiz has leaves quizID at -1: the editor then shows the name and
    // changes nothing.
    void loadQuiz(const QString &name);
    // Chooses a channel and rebuilds both lists from the databases.
    void loadMeridian(const QString &channel);
    void ReloadData();
    // Adds every selected point of the available list, keeping the rules.
    void addSelectedPointsToQuiz();
    // Takes every item of the quiz whose point is of that channel out.
    void removeAllPointsFromChannel(const QString &channel);
    // True when the quiz holds the channel's overview entry or every one of
    // its ordinary points. False when that cannot be read.
    bool areAllPointsAddedForChannel(const QString &channel);
    // Takes every selected point of the quiz list out of the quiz.
    void RemoveSelectedItems();

    // The channel buttons' captions by index.
    static const QStringList ChannelCaptions;
    static const QString NoPointsMessage;

    WindowMenuBar *menuBar() const { return m_menuBar; }
    // The area below the menu bar, in which the controls are placed.
    QWidget *contentArea() const { return m_content; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ManageQuizWindow();
    void CreateControls();
    // Runs one write on the quiz database; a failure is remembered so that
    // the user is told once the lists show what is stored.
    bool write(const QString &sql, const QVariantList &params);
    // Tells the user of a remembered failure: a full disk as such.
    void reportWriteFailure();
    // Remembers that a change failed, and what to tell the user of it.
    void noteWriteFailure();
    // A change of several rows is one transaction: all of it is stored, or
    // (after any failure) none of it.
    bool beginChange();
    void endChange();
    bool m_writeFailed = false;
    QString m_writeFailureMessage;
    QString m_quizName; // as given to loadQuiz; the label may show it cut short
    WindowMenuBar *m_menuBar = nullptr;
    QWidget *m_content = nullptr;
};
