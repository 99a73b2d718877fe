#pragma once
// The DDE server of the process and a DDE client.
//
// DDEServer makes the process the server of a service with the one topic
// "System" and runs execute commands of the form name(argument): the handler
// registered under the name (compared without case and surrounding blanks)
// gets the argument (the text up to the last ')', without surrounding
// blanks); the transaction is acknowledged when the handler answers true, and
// answered 0 otherwise. Only one server exists per process. DDEClient connects to a service
// and sends such commands.
#include <cstdint>
#include <string>

#include "platform/dde/dde.h"

using DDECommandHandler = bool (*)(const char* argument);

class DDEServer {
public:
    explicit DDEServer(const char* serviceName);
    ~DDEServer();
    DDEServer(const DDEServer&) = delete;
    DDEServer& operator=(const DDEServer&) = delete;

    // Registers a handler; false without a running server, a name or a handler.
    bool AddCommand(const char* name, DDECommandHandler handler);
    // True when this object is the process's server.
    bool IsRunning() const { return instance_ != 0; }

private:
    uint32_t instance_ = 0;
};

class DDEClient {
public:
    DDEClient(const char* serviceName, const char* topic);
    ~DDEClient();
    DDEClient(const DDEClient&) = delete;
    DDEClient& operator=(const DDEClient&) = delete;

    bool Connect(const char* serviceName, const char* topic);
    void Disconnect();
    // Sends "command(argument)"; timeout in milliseconds, 0 asynchronous.
    // True when the transaction was accepted (acknowledged, or sent when
    // asynchronous).
    bool Execute(const char* command, const char* argument, uint32_t timeout);
    // The answer flags of the last synchronous transaction (DDE_FACK, DDE_FBUSY, 0).
    uint32_t LastAnswer() const { return lastAnswer_; }
    bool IsConnected() const { return conversation_ != nullptr; }

private:
    uint32_t instance_ = 0;
    plat::HCONV conversation_ = nullptr;
    uint32_t lastAnswer_ = 0;
};
