// Headers that most test files include, on top of the widget ones. QtTest stays out: its
// headers depend on definitions that differ from one test folder to the next.
#pragma once

#include "widgets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
