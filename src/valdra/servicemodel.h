// <valdra/servicemodel.h>: hosting and calling services in one include:
// what the README's service and client examples use. Declaring a service
// and its data contracts, ServiceHost with the HTTP(S) bindings and the
// WSDL, text or binary messages, ChannelFactory, the faults and the communication errors. Component
// ServiceModel. The fine-grained headers stay for files that want less.
#pragma once

#include "valdra/platform.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/EndpointNotFoundException.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/OperationContext.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/QuotaExceededException.h"
#include "valdra/platform/servicemodel/SecurityNegotiationException.h"
#include "valdra/platform/servicemodel/ServiceContractAttribute.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/ServiceMetadataBehavior.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/CustomBinding.h"
#include "valdra/platform/servicemodel/channels/http/NetHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"
#include "valdra/platform/servicemodel/channels/tcp/TcpListener.h"
#include "valdra/platform/servicemodel/channels/tcp/TcpSessionConnector.h"
