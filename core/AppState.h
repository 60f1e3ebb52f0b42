#pragma once

#include <QDir>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>

#include <QLoggingCategory>

// The program's debug log (category "tessaly").
Q_DECLARE_LOGGING_CATEGORY(lcTessaly)

class DBUtils;

// The state that every part of the program shares, and the few services
// that go with it (paths, the debug log, the version, the request to quit).
// The application object (App) is this state plus the start-up; the parts
// below it reach the state through AppState::instance(), so that none of
// them depends on the start-up or on the windows.
class AppState : public QObject {
    Q_OBJECT
public:
    AppState();
    ~AppState() override;

    // The one instance while the program runs, or null.
    static AppState *instance();

    // The shared state.
    // Shared rather than unique: this layer knows the database object only by
    // name, and a shared pointer deletes it with the code that created it.
    std::shared_ptr<DBUtils> myDBUtils;
    QImage currPicture;
    QString currTitle;
    bool flipImage = false;
    QString currItemType;
    QString currItemHTML;
    bool debug = true;
    QString licenseID;
    std::unique_ptr<QMutex> connectionCheckCriticalSection;
    QString currLang = QStringLiteral("English");
    QString myAppName = QStringLiteral("Tessaly");
    bool updateRequested = false;

    int exitCode() const { return m_exitCode; }
    // Asks the program to end with the given status.
    void requestQuit(int exitCode);
    bool quitRequested() const { return m_quitRequested; }

    // Closing: from the moment the user closes the program until it ends,
    // which may take a while as the usage records are sent. Every window of
    // the program hides at once (the application object hides them when it
    // hears closingBegan), and from then on none appears again.
    void beginClosing();
    bool isClosing() const { return m_closing; }

    // The resource folder: "Resources" beside the folder of the executable.
    static QDir getResourcesFolder();
    // Tests point the program at a resource folder of their own.
    static void setResourcesFolderOverride(const QString &path);

    // The working folder "Tessaly" in the system's temporary folder.
    static QString workingFolder();
    // Replaces a file standing where the working folder belongs, and creates
    // the folder when it is missing.
    static void prepareWorkingFolder();

    bool ShouldFlipImage() const;
    void debugLog(const QString &message) const;

    static QString currLanguage();
    // The three numbers of the version joined by ".".
    static QString versionString();

signals:
    void closingBegan();

private:
    int m_exitCode = 0;
    bool m_quitRequested = false;
    bool m_closing = false;
};
