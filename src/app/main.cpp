#include <iostream>

int main() {
    std::cout << "orbrail " << ORBRAIL_VERSION << "\n";
    return 0;
}
