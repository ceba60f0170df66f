// The game program until its window is built.
#include <cstdio>

int main()
{
    printf("Pelko: the playable game is not built yet.\n");
    return 0;
}
