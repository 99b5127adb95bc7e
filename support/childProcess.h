// Starting a program as a child process, the one way the libraries do it:
// the child gets every signal's default action and an empty signal mask,
// whatever this process ignores or blocks, so that a child cut short by a
// signal (a file-size limit, a closed pipe) ends instead of carrying on.
#ifndef QUIRAN_CHILD_PROCESS_H
#define QUIRAN_CHILD_PROCESS_H

#include <sys/types.h>

// Starts program (looked up along PATH when it has no '/') with argv,
// its standard input on inFd and its standard output on outFd (-1 keeps
// this process's). 0 with pid set, or the system error number.
int startChild(const char* program, char* const argv[], int inFd, int outFd, pid_t& pid);

// Collects the child pid: 0 with its wait status; ECHILD when nothing is
// left to collect (this process ignores SIGCHLD, or a handler of its own
// collected the child), so that how the child ended cannot be known; else
// the system error number.
int waitChild(pid_t pid, int& status);

#endif
