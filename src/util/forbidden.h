#pragma once
// Force-included into the game's own modules: game code reaches files only through the game
// folder (platform/game_folder.h), which confines every path to the folder and writes atomically.
// Using the C or C++ file functions directly there fails to compile.
#include <cstdio>
#include <fstream>

#define fopen(...) PENDULUM_FORBIDDEN_use_gameFolder_fopen
#define freopen(...) PENDULUM_FORBIDDEN_use_gameFolder_freopen
#define ifstream PENDULUM_FORBIDDEN_use_gameFolder_ifstream
#define ofstream PENDULUM_FORBIDDEN_use_gameFolder_ofstream
#define fstream PENDULUM_FORBIDDEN_use_gameFolder_fstream
