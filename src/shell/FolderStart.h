#pragma once

class FolderLock;
struct ProgramState;

// What a start does in its working folder (the current directory) before any
// catalogue is read: takes the folder's lock, then finishes or undoes what a
// backup or restore cut short and tells the user; a folder that can't be
// written runs read-only and must wait. False when the program must end.
// `finishedWork`, when given, tells whether a restore or backup cut short was
// met there.
bool startInFolder(FolderLock& lock, ProgramState& state, bool* finishedWork = nullptr);
