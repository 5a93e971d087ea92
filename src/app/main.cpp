// Entry point of the game.
#include <cstdio>

int main() {
  std::printf("Orvanta: no game data is installed yet.\n");
  return 0;
}
