#pragma once

#include "OrvelCore/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace orvel::testsupport {

// The interface in one language for the life of a test: the formatting locale and the
// translation of every looked-up text (Turkish, the source language, needs no table).
class NotchLanguage {
public:
    explicit NotchLanguage(bool english)
        : m_previous(QLocale()) {
        QLocale::setDefault(english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                    : QLocale(QLocale::Turkish, QLocale::Turkey));
        if (english) {
            m_installed = Locale::loadInterfaceTranslation(m_translator, QStringLiteral("en")) &&
                          QCoreApplication::installTranslator(&m_translator);
        }
    }
    ~NotchLanguage() {
        if (m_installed) {
            QCoreApplication::removeTranslator(&m_translator);
        }
        QLocale::setDefault(m_previous);
    }
    NotchLanguage(const NotchLanguage&) = delete;
    NotchLanguage& operator=(const NotchLanguage&) = delete;

    [[nodiscard]] bool isReady(bool english) const { return !english || m_installed; }

private:
    QLocale m_previous;
    QTranslator m_translator;
    bool m_installed = false;
};

} // namespace orvel::testsupport
