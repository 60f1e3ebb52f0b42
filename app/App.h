#pragma once

#include <QDir>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>

class DBUtils;

// The application object: the state that every part of the program shares.
// Exactly one exists while the program runs; App::instance() reaches it.
class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;

    static App *instance();

    // The shared state.
    std::unique_ptr<DBUtils> myDBUtils;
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

    // The start-up sequence: working folder, language, databases, then the
    // windows. False when start-up had to stop; the reason has been shown to
    // the user and exitCode() tells the status to end with.
    bool Event_Open();
    int exitCode() const { return m_exitCode; }
    // Asks the program to end with the given status.
    void requestQuit(int exitCode);
    bool quitRequested() const { return m_quitRequested; }

    // Closing: from the moment the user closes the program until it ends,
    // which may take a while as the usage records are sent. It hides every
    // window of the program at once, and from then on none appears again.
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
    void openSplashScreen();

    static QString currLanguage();
    // The three numbers of the version joined by ".".
    static QString versionString();

private:
    int m_exitCode = 0;
    bool m_quitRequested = false;
    bool m_closing = false;
};
