#include <cstdio>

int main() {
  std::puts("missiondrive");
  return 0;
}
