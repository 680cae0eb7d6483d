# Install rules and packages (CPack).
