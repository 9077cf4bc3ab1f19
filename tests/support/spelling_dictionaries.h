#pragma once

// The spell-checker's tests need the system's dictionaries: without them a test is skipped
// with the reason, except in CI, which installs them, where it fails.

#include "support/test_support.h"
#include "utils/spell_checker.h"

#include <QByteArray>
#include <QTest>

#define CALIORA_REQUIRE_DICTIONARIES(checker)                                                 \
    do {                                                                                      \
        if (!(checker).is_available()) {                                                      \
            const QByteArray why = QByteArrayLiteral("spelling dictionaries not installed: ") \
                + (checker).unavailable_reason().toUtf8();                                    \
            if (caliora::test::running_in_ci())                                               \
                QFAIL(why.constData());                                                       \
            QSKIP(why.constData());                                                           \
        }                                                                                     \
    } while (false)
