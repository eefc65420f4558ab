/*
 * Declares a QObject whose private slots QtTest runs, serverDown being data-driven.
 */
#pragma once

#include <QObject>

class TRemoteDictTest : public QObject {
  Q_OBJECT
 private slots:
  void setKeepsServerEntries();
  void serverKeysMergedAndCard();
  void olderAnswerIsStale();
  void serverDown_data();
  void serverDown();
};
