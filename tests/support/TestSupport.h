#pragma once

#ifdef CIRAVO_ENGINE_TESTS
#include "app/services/CoreServices.h"
using TestedServices = CoreServices;
#else
#include "app/AppContainer.h"
using TestedServices = AppContainer;
#endif

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A container of its own for one test (the engine's services in the engine's tests, the program's
// whole container in the others): a fresh temporary data dir and documents dir, and the
// built-in settings unless others are given. Never touches the user's real profile.
class TestContainer {
public:
    explicit TestContainer(AppSettings settings = AppSettings::defaults());
    ~TestContainer();

    TestedServices *operator->() const { return m_container.get(); }
    TestedServices *get() const { return m_container.get(); }
    QString dataDir() const { return m_dataDir.path(); }
    QString documentsDir() const { return m_dataDir.path() + QStringLiteral("/Documents"); }

    // Drops the container and makes a new one on the same data dir: a restart of the program.
    void restart();

private:
    AppSettings m_settings;
    QTemporaryDir m_dataDir;
    std::unique_ptr<TestedServices> m_container;
};

// Captures every log line written while it exists (all categories, all levels enabled), so that
// tests can assert that no secret ever reaches the log.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString &needle) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
